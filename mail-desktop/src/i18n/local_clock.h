// Local calendar times of the computer's time zone and the instants they name,
// with the gaps and repeated hours of daylight-saving changes made visible.
#pragma once

#include "models/store_time.h"

#include <date/date.h>

#include <optional>
#include <vector>

namespace quillery {

struct LocalDateTime {
    date::year_month_day day{};
    int hour = 0, minute = 0, second = 0;
    int weekday = 0;  // 0 Monday .. 6 Sunday
};

LocalDateTime to_local(UtcTime moment);

// Every instant whose local time is the given one, earliest first: none in a
// gap, two in a repeated hour.
std::vector<UtcTime> local_instants(date::year_month_day day, int hour, int minute, int second = 0);

// The instant when the local time occurs exactly once.
std::optional<UtcTime> unique_local_instant(date::year_month_day day, int hour, int minute);

date::year_month_day add_days(date::year_month_day day, int count);

}  // namespace quillery
