/*
 * Connects the tray icon to the app in both directions. The menu is built from the recent access
 * items and handed to the tray, and a chosen entry comes back through the callback given when the
 * tray was opened. Entries refer to an access item by its position in the app's list, so the item
 * is looked up when the command runs.
 */
#include "app/tray_commands.h"

#include "access_banner/access_banner.h"
#include "app/access_banner_window.h"
#include "access_banner/access_tray_items.h"
#include "app/mail_app.h"
#include "platform/status_notifier.h"
#include "qui/app.h"
#include "qui/executor.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace quillery {

void rebuild_tray_menu(MailApp& app) {
    std::shared_ptr<TrayPresenter> tray = app.access.tray;
    // Does nothing when no tray was opened or the user has turned the icon off.
    if (!tray || !app.preferences.menu_bar_icon) return;
    tray->show_menu(tray_menu_entries(app.access.recent, utc_now()));
}

void run_tray_command(MailApp& app, const TrayItem& entry) {
    // A position past the end gives nullptr and the command does nothing: with two items, position
    // 2 is rejected.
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

// Activates the first window whose root view is a MailApp, passing over other windows such as
// composers. If there is none, nothing happens.
void show_main_window() {
    qui::run_on_ui([] {
        for (qui::Window* window : qui::App::get().windows()) {
            if (std::dynamic_pointer_cast<MailApp>(window->root_view())) {
                window->activate();
                break;
            }
        }
    });
}

std::shared_ptr<TrayPresenter> open_desktop_tray(const std::shared_ptr<MailApp>& app) {
    // Weak, because a tray held by the app would otherwise keep its own owner alive through this
    // callback.
    std::weak_ptr<MailApp> weak = app;
    return open_status_notifier(QDBusConnection::sessionBus(), [weak](const TrayItem& entry) {
        if (auto self = weak.lock()) run_tray_command(*self, entry);
    });
}

}  // namespace quillery
