// One one-time code or sign-in link found in fresh mail, and the short list
// of recent ones that the banner and the tray menu share.
#pragma once

#include "access/access_input.h"
#include "models/message.h"
#include "models/store_time.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

struct AccessItem {
    std::string message_id;
    std::string sender_text;
    std::optional<std::string> sender_domain;
    AccessMatch match;
    UtcTime found_at{};

    bool operator==(const AccessItem&) const = default;
};

inline constexpr std::size_t kRecentAccessItems = 5;

// The item of a scanned message: the trimmed sender name (the address when
// the name is blank), the lower-cased text after the address's last "@".
AccessItem new_access_item(const MailMessage& message, AccessMatch match, UtcTime found_at = utc_now());

// Puts the item first, dropping an older entry of the same message and
// keeping at most five, newest first.
void push_recent_access_item(std::vector<AccessItem>& recent, const AccessItem& item);

// The code as the banner shows it: an all-digit code of six or more digits
// split into two halves by a blank (the first half the shorter), any other
// code unchanged.
std::string grouped_access_code(const std::string& code);

// Only an https link with a host is opened; anything else is shown only.
bool is_openable_access_link(const std::string& link);

class AccessBanner;
class TrayPresenter;

// What MailApp keeps for the banner and the tray: the recent items, the
// banner on screen, and the tray when the desktop has one.
struct AccessState {
    std::vector<AccessItem> recent;
    std::weak_ptr<AccessBanner> banner;
    std::shared_ptr<TrayPresenter> tray;
};

}  // namespace quillery
