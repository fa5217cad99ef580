// Dates of the home and task views in the UI language, built from the fixed
// name tables (never from the system's locale), and the local calendar day
// they are reckoned in.
#pragma once

#include "core/local_zone.h"
#include "models/store_time.h"

#include <date/date.h>
#include <date/tz.h>

#include <string>
#include <string_view>

namespace quillery {

// The first character in its full Unicode upper-case form, the rest unchanged.
std::string upper_first_char(std::string_view text);

// The date part of a local date-time, in the current UI language.
std::string local_long_date_label(date::local_seconds moment);
std::string local_date_label(date::local_seconds moment);

// A message row's date: "09:05" today, "Ieri", a short weekday within seven
// days, else the day and month.
std::string recent_date_label(UtcTime message, UtcTime now, const date::time_zone* zone);

struct LocalDayStart {
    date::year_month_day day;
    UtcTime since;  // the first instant of that local day
};

// Today's local date and the instant it began: the earlier midnight when the
// clock passes it twice, the first existing instant when midnight is skipped.
LocalDayStart local_day_start(UtcTime now, const date::time_zone* zone);

}  // namespace quillery
