/*
 * Words a send time relative to now by comparing local calendar days rather than elapsed hours.
 */
#include "outbox/send_time_text.h"

#include "i18n/translator.h"
#include "i18n/date_labels.h"

#include <chrono>
#include <fmt/format.h>

namespace quillery {

namespace {

std::chrono::sys_days local_day(const LocalTime& t) {
    return std::chrono::year_month_day{std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
                                       std::chrono::day(static_cast<unsigned>(t.day))};
}

}  // namespace

std::string format_send_time(UtcTime send_at, UtcTime now) {
    const LocalTime at = local_time(send_at);
    const std::string time = fmt::format("{:02}:{:02}", at.hour, at.minute);
    // At 23:50, a send at 00:10 is one day ahead and reads "domani", though only twenty minutes
    // away.
    const auto days = (local_day(at) - local_day(local_time(now))).count();
    if (days == 0) return tr_args("oggi alle %@", {time});
    if (days == 1) return tr_args("domani alle %@", {time});
    const std::string label = full_date_time_label(send_at);
    // Keeps the label up to its first comma and space; without one, find gives npos and substr
    // keeps it whole.
    return tr_args("%@ alle %@", {label.substr(0, label.find(", ")), time});
}

std::string format_send_time(UtcTime send_at) { return format_send_time(send_at, utc_now()); }

}  // namespace quillery
