// System notifications (new mail, the settings' test notification), posted to
// the desktop's notification service: org.freedesktop.Notifications on the
// session bus. Fire and forget: nothing is kept after posting, no actions.
#pragma once

#include "core/error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillery {

struct SystemNotification {
    // "new-mail-<UTC ms since the epoch>-<process-wide counter>", unique even
    // for two notifications posted in the same millisecond.
    std::string id;
    std::string title;
    std::string body;  // may be empty
    std::vector<std::string> actions;  // always empty: notifications carry no actions
};

// The notification record with a fresh id; each call advances the counter.
SystemNotification make_notification(std::string title, std::string body);

// The id for the given time and counter value (exposed for its format).
std::string notification_id(std::int64_t utc_milliseconds, std::uint64_t counter);

enum class NotificationSound { Silent, NewMail };

// Sends the notification to the session bus without waiting for the reply.
// NewMail asks the server to play the desktop's new-mail sound ("sound-name"
// hint); Silent asks it to play none. The error says only that no session bus
// was reachable; whether a server showed it is not known.
Result<void> post_system_notification(const SystemNotification& notification, NotificationSound sound);

}  // namespace quillery
