/*
 * Builds the tray menu as one flat list: first the recent items still fresh at the given time,
 * then the fixed commands. The result is a snapshot, so items age out of the menu only when the
 * entries are built again.
 */
#include "access_banner/access_tray_items.h"

#include "access/sign_in_link.h"
#include "i18n/translator.h"

#include <utility>

namespace quillery {

std::vector<TrayItem> tray_menu_entries(const std::vector<AccessItem>& recent, UtcTime now) {
    const UtcTime cut_off = now - kTrayItemAge;
    std::vector<TrayItem> entries;
    std::vector<std::pair<std::size_t, const AccessItem*>> fresh;
    // An entry carries the item's index in the whole recent list, not among the fresh ones, so it
    // fits only while that list is unchanged. An item exactly 900 s old is already out.
    for (std::size_t i = 0; i < recent.size(); ++i)
        if (recent[i].found_at > cut_off) fresh.emplace_back(i, &recent[i]);
    if (!fresh.empty()) {
        entries.push_back({TrayKind::Label, 0, tr("Codici e link di accesso")});
        for (const auto& [position, item] : fresh) {
            // An item with both a code and a link gets just the copy entry.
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

}  // namespace quillery
