/*
 * Turns the recent access items and the fixed commands into tray entries, and carries out the
 * entry that the user picks. An entry for a code or link carries only an index into
 * app.access.recent, and the item is read from there when the entry is chosen. The list is built
 * whole on each rebuild and passed to the tray, if there is one.
 */
#include "platform/tray_menu.h"

#include "access/sign_in_link.h"
#include "access_banner/access_banner.h"
#include "app/mail_app.h"
#include "i18n/translator.h"
#include "qui/app.h"
#include "qui/executor.h"

#include <QCoreApplication>

namespace quillery {

std::vector<TrayItem> tray_menu_entries(const std::vector<AccessItem>& recent, UtcTime now) {
    // The comparison below is strict, so an item exactly kTrayItemAge old is already left out.
    const UtcTime cut_off = now - kTrayItemAge;
    std::vector<TrayItem> entries;
    // Keeps each item's index in `recent` beside it, since filtering shifts positions: if items 0
    // and 2 are fresh, their entries must carry 0 and 2, not 0 and 1.
    std::vector<std::pair<std::size_t, const AccessItem*>> fresh;
    for (std::size_t i = 0; i < recent.size(); ++i)
        if (recent[i].found_at > cut_off) fresh.emplace_back(i, &recent[i]);
    // The heading and the closing separator come only with a fresh item; otherwise the menu starts
    // at the fixed commands.
    if (!fresh.empty()) {
        entries.push_back({TrayKind::Label, 0, tr("Codici e link di accesso")});
        for (const auto& [position, item] : fresh) {
            if (item->match.matched_text) {
                entries.push_back({TrayKind::CopyCode, position,
                                   tr("Copia") + " " + *item->match.matched_text + " · " + item->sender_text});
            } else if (item->match.link) {
                const std::string shown = link_host(item->match).value_or(item->sender_text);
                entries.push_back({TrayKind::OpenLink, position, tr("Apri") + " " + shown + " · " + item->sender_text});
            }
        }
        entries.push_back({TrayKind::Label, 0, ""});
    }
    entries.push_back({TrayKind::OpenApp, 0, tr("Apri Quillery")});
    entries.push_back({TrayKind::NewMessage, 0, tr("Nuovo messaggio")});
    entries.push_back({TrayKind::SyncNow, 0, tr("Sincronizza ora")});
    entries.push_back({TrayKind::Label, 0, ""});
    entries.push_back({TrayKind::Settings, 0, tr("Impostazioni…")});
    entries.push_back({TrayKind::Quit, 0, tr("Esci da Quillery")});
    return entries;
}

void rebuild_tray_menu(MailApp& app) {
    std::shared_ptr<TrayPresenter> tray = app.access.tray;
    // Without a tray, or with the icon switched off in the preferences, no entries are built. The
    // local shared_ptr keeps the tray alive during the call.
    if (!tray || !app.preferences.menu_bar_icon) return;
    tray->show_menu(tray_menu_entries(app.access.recent, utc_now()));
}

void run_tray_command(MailApp& app, const TrayItem& entry) {
    // The list can have shrunk since the menu was built. A position past its end gives null, and
    // the entry then does nothing.
    const auto item_at = [&]() -> const AccessItem* {
        return entry.item_position < app.access.recent.size() ? &app.access.recent[entry.item_position] : nullptr;
    };
    switch (entry.kind) {
        case TrayKind::OpenApp: show_main_window(); break;
        case TrayKind::NewMessage:
            show_main_window();
            app.open_composer_window(ComposerRequest{});
            break;
        case TrayKind::SyncNow: app.sync_now(); break;
        case TrayKind::Settings:
            show_main_window();
            app.navigate(Section::settings(SettingsPage::General));
            break;
        case TrayKind::Quit: qui::run_on_ui([] { QCoreApplication::quit(); }); break;
        case TrayKind::CopyCode:
            if (const AccessItem* item = item_at(); item && item->match.code) copy_access_code_text(*item->match.code);
            break;
        case TrayKind::OpenLink:
            if (const AccessItem* item = item_at(); item && item->match.link) open_access_link_text(app, *item->match.link);
            break;
        case TrayKind::Label: break;
    }
}

void show_main_window() {
    qui::run_on_ui([] {
        for (qui::Window* window : qui::App::get().windows()) {
            // The main window is known by its root view being a MailApp. The search stops at the
            // first match, and nothing happens when there is none.
            if (std::dynamic_pointer_cast<MailApp>(window->root_view())) {
                window->activate();
                break;
            }
        }
    });
}

}  // namespace quillery
