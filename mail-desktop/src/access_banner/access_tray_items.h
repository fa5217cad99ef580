// The tray menu's entries: the access codes and sign-in links of the last
// 15 minutes, then the everyday commands.
#pragma once

#include "access_banner/access_item.h"
#include "models/store_time.h"
#include "platform/tray_menu.h"

#include <chrono>
#include <vector>

namespace quillery {

inline constexpr std::chrono::seconds kTrayItemAge{900};

// The entries for the recent items (newest first) at the given time; texts translated.
std::vector<TrayItem> tray_menu_entries(const std::vector<AccessItem>& recent, UtcTime now);

}  // namespace quillery
