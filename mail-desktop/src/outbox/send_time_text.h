// The text of an outbox send time in the user's local time: "oggi alle
// 18:00", "domani alle 08:00", else the weekday and date followed by the time.
#pragma once

#include "models/store_time.h"

#include <string>

namespace quillery {

std::string format_send_time(UtcTime send_at, UtcTime now);
std::string format_send_time(UtcTime send_at);

}  // namespace quillery
