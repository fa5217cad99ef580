// Moments in time as the records hold them: UTC to the nanosecond, with two
// text forms. The JSON form (RFC 3339 ending in "Z", fraction only when not
// zero) is used inside every record's JSON form and the JSON settings; the
// stored form "%Y-%m-%d %H:%M:%S%.3f" is the text of every time column.
//
// The nanosecond count is 64 bits wide, so moments from 1677-09-21 to
// 2262-04-11 can be held; a text outside that span reads as
// "input is out of range".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillery {

using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// The current time of the system clock.
UtcTime utc_now();

// "2024-03-05 14:07:09.120": milliseconds always written, truncated.
std::string format_store_datetime(UtcTime moment);
// Strict RFC 3339 first (any offset, turned into UTC), else the pattern
// "%Y-%m-%d %H:%M:%S%.f" taken as UTC; else the date parser's error text.
// The text is not trimmed.
Result<UtcTime> parse_store_datetime(std::string_view text);

// "2024-03-05T14:07:09.120Z"; the fraction left out when zero, else written
// with 3, 6 or 9 digits, whichever is exact.
std::string format_json_time(UtcTime moment);
// The JSON form with its relaxed rules: "T", "t" or a blank between date and
// time, an optional fraction, optional blanks, then a required offset ("Z",
// "z", "UTC" in any case, or +HH:MM / +HHMM), optional blanks after it.
// Fails with the date parser's error text.
Result<UtcTime> parse_json_time(std::string_view text);

}  // namespace quillery
