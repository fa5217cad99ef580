// How long ago a moment was, and a moment as a short local date and time:
// the writing-style page's last analysis and the agents page's times.
#pragma once

#include <date/tz.h>

#include <chrono>
#include <string>

namespace quillery {

using StyleMoment = std::chrono::system_clock::time_point;

// "ora", "3 minuti fa", "ieri", ... translated; calendar days counted in `zone`.
std::string relative_time_text_at(StyleMoment moment, StyleMoment now, const date::time_zone* zone);
std::string relative_time_text(StyleMoment moment);

// "05/03/25, 14:30" in `zone`, not translated.
std::string format_local_short_datetime_in(StyleMoment moment, const date::time_zone* zone);
std::string format_local_short_datetime(StyleMoment moment);

}  // namespace quillery
