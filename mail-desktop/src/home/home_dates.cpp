/*
 * Turns instants into the short date labels of the UI and finds the instant at which a local day
 * begins. Today and yesterday are decided on calendar days in the given zone, the weekday limit on
 * elapsed seconds.
 */
#include "home/home_dates.h"

#include "core/utf8.h"
#include "i18n/dates.h"
#include "i18n/translator.h"
#include "i18n/date_labels.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>

namespace quillery {

namespace {

// The catalogue code of each table column, for the full weekday names.
constexpr std::array<std::string_view, 9> kLanguageCodes{"it", "en", "de", "es", "fr", "ja", "nl", "pt-BR", "zh-Hans"};

// c_encoding counts from Sunday 0, so adding 6 modulo 7 turns Monday's 1 into 0 and Sunday's 0
// into 6.
unsigned weekday_index(date::year_month_day day) {
    return (date::weekday(date::sys_days(day)).c_encoding() + 6) % 7;  // Monday 0
}

}  // namespace

std::string upper_first_char(std::string_view text) {
    if (text.empty()) return {};
    const Utf8Char first = utf8_char_at(text, 0);
    // Held as a string because upper case can be longer than one character: "ß" becomes "SS".
    icu::UnicodeString head(static_cast<UChar32>(first.value));
    head.toUpper(icu::Locale::getRoot());
    std::string out;
    head.toUTF8String(out);
    out.append(text.substr(first.size));
    return out;
}

std::string local_long_date_label(date::local_seconds moment) {
    return long_date_label(current_language(), date::year_month_day(date::floor<date::days>(moment)));
}

std::string local_date_label(date::local_seconds moment) {
    return date_label(current_language(), date::year_month_day(date::floor<date::days>(moment)));
}

std::string recent_date_label(UtcTime message, UtcTime now, const date::time_zone* zone) {
    const auto local = zone->to_local(date::floor<std::chrono::seconds>(message));
    const date::local_days message_day = date::floor<date::days>(local);
    const date::local_days today = date::floor<date::days>(zone->to_local(date::floor<std::chrono::seconds>(now)));
    if (message_day == today) {
        const date::hh_mm_ss<std::chrono::seconds> time(local - message_day);
        return fmt::format("{:02}:{:02}", time.hours().count(), time.minutes().count());
    }
    if (message_day == today - date::days(1)) return tr("Ieri");
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - message).count();
    const date::year_month_day day(message_day);
    // Seven times 86400 seconds. On Monday at 10:00, a message from last Monday at 11:00 still
    // shows its weekday, one from 09:00 its date.
    if (elapsed >= 604800) return date_label(current_language(), day);
    const std::size_t index = locale_index(current_language());
    return std::string(date_names(kLanguageCodes[index]).short_weekdays[weekday_index(day)]);
}

LocalDayStart local_day_start(UtcTime now, const date::time_zone* zone) {
    const date::local_days today = date::floor<date::days>(zone->to_local(date::floor<std::chrono::seconds>(now)));
    const date::local_info info = zone->get_info(date::local_seconds(today));
    UtcTime since;
    switch (info.result) {
        case date::local_info::unique:
        case date::local_info::ambiguous:
            // Local midnight minus the UTC offset: at +2 hours the day begins at 22:00 UTC the
            // evening before. When midnight occurs twice, `first` is the offset before the change
            // and gives the earlier one.
            since = UtcTime(date::sys_seconds(today.time_since_epoch()) - info.first.offset);
            break;
        case date::local_info::nonexistent:
            // The clock jumped over midnight: the day begins at the jump.
            since = UtcTime(info.second.begin);
            break;
    }
    return {date::year_month_day(today), since};
}

}  // namespace quillery
