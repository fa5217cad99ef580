// The ready-made send times of the send-later menu and the instant of the
// custom picker's day, hour and minute, in the computer's local time.
#pragma once

#include "models/store_time.h"

#include <date/date.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

struct SchedulePreset {
    std::string_view label;  // the Italian source text
    UtcTime instant;
    bool operator==(const SchedulePreset&) const = default;
};

// "Tra un'ora", then "Stasera" before 17:00, "Domani mattina", and "Lunedì
// mattina" from Friday to Sunday; a preset whose local time is skipped or
// repeated by a daylight-saving change is left out.
std::vector<SchedulePreset> schedule_presets(UtcTime now);

// Today's local date plus `day` days at hour:minute:00 local time; none for
// an hour or minute out of range or a local time that does not exist, the
// earlier instant when it occurs twice.
std::optional<UtcTime> send_later_instant(UtcTime now, unsigned day, unsigned hour, unsigned minute);

// "Oggi", "Domani", then the day and short month; empty when noon of that
// date does not occur exactly once.
std::string schedule_day_label(unsigned day, date::year_month_day today, std::string_view language);

}  // namespace quillery
