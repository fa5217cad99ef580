// An entry of the tray menu and the tray that shows them. The entries are
// rebuilt whole and handed to the tray, which exists only where the desktop
// has a tray host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillery {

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

// The tray on the desktop: shows the entries and reports the chosen one.
class TrayPresenter {
public:
    virtual ~TrayPresenter() = default;
    virtual void show_menu(const std::vector<TrayItem>& entries) = 0;
};

}  // namespace quillery
