/*
 * Works out the instants and labels for sending a mail later. Wall-clock times are turned into UTC
 * instants through the local clock helpers, which may find no instant or two around a clock
 * change, so each function handles a missing result.
 */
#include "composer/send_later.h"

#include "i18n/local_clock.h"
#include "i18n/translator.h"
#include "i18n/date_labels.h"

namespace quillery {

namespace {

void add_preset(std::vector<SchedulePreset>& presets, std::string_view label, date::year_month_day day, int hour,
                int minute) {
    if (auto instant = unique_local_instant(day, hour, minute)) presets.push_back({label, *instant});
}

}  // namespace

std::vector<SchedulePreset> schedule_presets(UtcTime now) {
    std::vector<SchedulePreset> presets;
    // Rounded up to the next five minutes: 14:02 gives 15:02 and then 15:05, while 14:10 gives
    // 15:10. Seconds fall away because only hour and minute are passed on, and the day comes from
    // the rounded time, so it is right past midnight.
    UtcTime in_an_hour = now + std::chrono::hours(1);
    const int remainder = to_local(in_an_hour).minute % 5;
    if (remainder != 0) in_an_hour += std::chrono::minutes(5 - remainder);
    const LocalDateTime rounded = to_local(in_an_hour);
    add_preset(presets, "Tra un'ora", rounded.day, rounded.hour, rounded.minute);

    const LocalDateTime local = to_local(now);
    if (local.hour < 17) add_preset(presets, "Stasera", local.day, 18, 0);
    add_preset(presets, "Domani mattina", add_days(local.day, 1), 8, 0);
    // Weekdays count from Monday as 0: Friday (4) adds three days, Sunday (6) adds one.
    if (local.weekday >= 4) add_preset(presets, "Lunedì mattina", add_days(local.day, 7 - local.weekday), 8, 0);
    return presets;
}

std::optional<UtcTime> send_later_instant(UtcTime now, unsigned day, unsigned hour, unsigned minute) {
    if (hour >= 24 || minute >= 60) return std::nullopt;
    const std::vector<UtcTime> found =
        local_instants(add_days(to_local(now).day, static_cast<int>(day)), static_cast<int>(hour), static_cast<int>(minute));
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::string schedule_day_label(unsigned day, date::year_month_day today, std::string_view language) {
    if (day == 0) return tr("Oggi");
    if (day == 1) return tr("Domani");
    const auto noon = unique_local_instant(add_days(today, static_cast<int>(day)), 12, 0);
    if (!noon) return {};
    return day_month_label(local_time(*noon), language, false);
}

}  // namespace quillery
