/*
 * Formats a moment as a long local date and time, with a pattern chosen by language code.
 * quote_date_text converts to local time once, looks up the weekday and month names, and takes the
 * first pattern whose code matches exactly. English uses a 12-hour clock, the other patterns a
 * 24-hour one.
 */
#include "composer/quote_date.h"

#include "i18n/date_labels.h"

#include <fmt/format.h>

namespace quillery {

namespace {

std::string clock_text(const LocalTime& t) { return fmt::format("{:02}:{:02}", t.hour, t.minute); }

std::string english_clock(const LocalTime& t) {
    // Hours 0 and 12 both show as 12: 0:05 gives 12:05 AM, 12:05 gives 12:05 PM and 14:05 gives
    // 2:05 PM.
    const int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return fmt::format("{}:{:02} {}", hour, t.minute, t.hour < 12 ? "AM" : "PM");
}

}  // namespace

std::string quote_date_text(UtcTime moment, std::string_view language) {
    const LocalTime t = local_time(moment);
    const DateNames& names = date_names(language);
    const std::string_view weekday = names.long_weekdays[static_cast<std::size_t>(t.weekday)];
    // Months count from 1 and the name table from 0, so March, month 3, reads entry 2.
    const std::string_view month = names.long_months[static_cast<std::size_t>(t.month - 1)];
    if (language == "en") return fmt::format("{}, {} {}, {} at {}", weekday, month, t.day, t.year, english_clock(t));
    if (language == "de") return fmt::format("{}, {}. {} {} um {}", weekday, t.day, month, t.year, clock_text(t));
    if (language == "es") return fmt::format("{}, {} de {} de {}, {}", weekday, t.day, month, t.year, clock_text(t));
    if (language == "fr") return fmt::format("{} {} {} {} à {}", weekday, t.day, month, t.year, clock_text(t));
    if (language == "nl") return fmt::format("{} {} {} {} om {}", weekday, t.day, month, t.year, clock_text(t));
    if (language == "pt-BR") return fmt::format("{}, {} de {} de {} às {}", weekday, t.day, month, t.year, clock_text(t));
    if (language == "ja" || language == "zh-Hans")
        return fmt::format("{}年{}月{}日 {} {}", t.year, t.month, t.day, weekday, clock_text(t));
    // The names are looked up again for Italian, so an unlisted code cannot mix other names into
    // the Italian pattern.
    const DateNames& italian = date_names("it");
    return fmt::format("{} {} {} {} alle ore {}", italian.long_weekdays[static_cast<std::size_t>(t.weekday)],
                       t.day, italian.long_months[static_cast<std::size_t>(t.month - 1)], t.year, clock_text(t));
}

}  // namespace quillery
