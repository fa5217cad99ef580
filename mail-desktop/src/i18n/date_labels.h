// The date texts of messages and send times in the UI language: month and
// weekday names from built-in tables, word order from fixed patterns per
// language, the local time zone of the system.
#pragma once

#include "models/store_time.h"

#include <array>
#include <string>
#include <string_view>

namespace quillery {

struct DateNames {
    std::array<std::string_view, 12> short_months, long_months;
    std::array<std::string_view, 7> short_weekdays, long_weekdays;  // Monday first
};

// A moment in the system's local time zone.
struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    int weekday = 0;  // 0 Monday .. 6 Sunday
};

LocalTime local_time(UtcTime moment);
// The Italian names for every code but the eight others, compared whole.
const DateNames& date_names(std::string_view language);
bool is_yesterday(const LocalTime& moment, const LocalTime& now);

std::string day_month_label(const LocalTime& moment, std::string_view language, bool long_names);
std::string day_month_year_label(const LocalTime& moment, std::string_view language, bool long_names);

// Each reads the current language; `now` is the system clock unless given.
std::string list_date_label(UtcTime moment, UtcTime now);
std::string list_date_label(UtcTime moment);
std::string reader_date_label(UtcTime moment, UtcTime now);
std::string reader_date_label(UtcTime moment);
std::string full_date_time_label(UtcTime moment);

}  // namespace quillery
