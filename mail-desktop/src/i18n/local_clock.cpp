#include "i18n/local_clock.h"

#include <algorithm>
#include <ctime>

namespace quillery {

namespace {

using std::chrono::seconds;
using Seconds = std::chrono::sys_seconds;

std::tm local_parts(Seconds moment) {
    const auto value = static_cast<std::time_t>(moment.time_since_epoch().count());
    std::tm parts{};
    // Outside what the system's zone rules cover, UTC stands in.
    if (!localtime_r(&value, &parts)) gmtime_r(&value, &parts);
    return parts;
}

// The local wall clock of an instant, written as if it were UTC.
Seconds wall_clock(Seconds moment) {
    std::tm parts = local_parts(moment);
    return Seconds(seconds(timegm(&parts)));
}

}  // namespace

LocalDateTime to_local(UtcTime moment) {
    const std::tm parts = local_parts(std::chrono::floor<seconds>(moment));
    return {date::year_month_day(date::year(parts.tm_year + 1900), date::month(static_cast<unsigned>(parts.tm_mon + 1)),
                                 date::day(static_cast<unsigned>(parts.tm_mday))),
            parts.tm_hour, parts.tm_min, parts.tm_sec, (parts.tm_wday + 6) % 7};
}

std::vector<UtcTime> local_instants(date::year_month_day day, int hour, int minute, int second) {
    const Seconds wall = Seconds(date::sys_days(day)) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                         seconds(second);
    // The offsets in force a day before and a day after cover both sides of
    // any change; each candidate is kept only when it reads back.
    std::vector<UtcTime> found;
    for (const auto probe : {wall - std::chrono::days(1), wall + std::chrono::days(1)}) {
        const Seconds candidate = wall - (wall_clock(probe) - probe);
        if (wall_clock(candidate) == wall && std::ranges::find(found, UtcTime(candidate)) == found.end())
            found.emplace_back(candidate);
    }
    std::ranges::sort(found);
    return found;
}

std::optional<UtcTime> unique_local_instant(date::year_month_day day, int hour, int minute) {
    const std::vector<UtcTime> found = local_instants(day, hour, minute);
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

date::year_month_day add_days(date::year_month_day day, int count) {
    return date::year_month_day(date::sys_days(day) + date::days(count));
}

}  // namespace quillery
