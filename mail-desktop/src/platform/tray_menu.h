// The tray menu's entries: the access codes and sign-in links of the last
// 15 minutes, then the everyday commands. The entries are rebuilt whole and
// handed to the tray, which exists only where the desktop has a tray host.
#pragma once

#include "access_banner/access_item.h"
#include "models/store_time.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quillery {

class MailApp;

enum class TrayKind : std::uint64_t {
    OpenApp = 0,
    NewMessage = 1,
    SyncNow = 2,
    Settings = 3,
    Quit = 4,
    CopyCode = 5,
    OpenLink = 6,
    Label = 7,  // with an empty label: a separator
};

struct TrayItem {
    TrayKind kind = TrayKind::Label;
    std::uint64_t item_position = 0;  // kinds 5 and 6: the position in the recent items
    std::string label;

    bool operator==(const TrayItem&) const = default;
};

inline constexpr std::chrono::seconds kTrayItemAge{900};

// The entries for the recent items (newest first) at the given time; texts translated.
std::vector<TrayItem> tray_menu_entries(const std::vector<AccessItem>& recent, UtcTime now);

// The tray on the desktop: shows the entries and reports the chosen one.
class TrayPresenter {
public:
    virtual ~TrayPresenter() = default;
    virtual void show_menu(const std::vector<TrayItem>& entries) = 0;
};

// Rebuilds the menu when there is a tray and `menuBarIcon` is on.
void rebuild_tray_menu(MailApp& app);

// Carries out a chosen entry, with the recent items it was built from.
void run_tray_command(MailApp& app, const TrayItem& entry);

// Brings the main window to the front (and the program before other programs).
void show_main_window();

}  // namespace quillery
