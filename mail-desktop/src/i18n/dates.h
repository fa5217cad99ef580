// Month names, weekday headers, how-long-ago phrases and due-date labels in
// the nine UI languages, from tables built into the program (never from the
// operating system's locale).
#pragma once

#include <date/date.h>
#include <date/tz.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillery {

using Moment = std::chrono::system_clock::time_point;

// The table column of a language code, from its first two bytes; 0 (Italian)
// for anything unknown.
std::size_t locale_index(std::string_view code);

std::string month_name(std::string_view code, unsigned month);

// A short date ("5 mar", "Mar 5", "5. März", "3月5日").
std::string date_label(std::string_view code, date::year_month_day day);

// The long date without the year ("Martedì 13 ottobre", "Tuesday, October 13",
// "10月13日 火曜日"): weekday, day and month in the language's order, first
// letter upper-cased.
std::string long_date_label(std::string_view code, date::year_month_day day);
// A calendar header label for a weekday, 0 = Monday ... 6 = Sunday.
std::string short_weekday_name(std::size_t language_index, unsigned weekday);
std::array<std::string, 7> short_weekday_names(std::string_view code);

// The six unit rows (minutes, hours, days, weeks, months, years) of a language:
// the text for exactly one unit and a "%d" template for several.
struct RelativeUnit {
    std::string_view one;
    std::string_view several;
};
using RelativeUnits = std::array<RelativeUnit, 6>;

const RelativeUnits& relative_units(std::size_t language_index);
std::string relative_unit_text(const RelativeUnits& units, std::size_t row, std::int64_t count);

// "3 hours ago", "yesterday", ... for a past moment, in the language of the
// installed catalogue and the computer's time zone.
std::string relative_time(Moment moment);
std::string relative_time_at(Moment moment, Moment now, std::string_view code, const date::time_zone* zone);

// The local date and time of a moment with its year ("5 mar 2025, 14:30").
std::string date_time_label(Moment moment);
std::string date_time_label_in(Moment moment, std::string_view code, const date::time_zone* zone);

}  // namespace quillery
