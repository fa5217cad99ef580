// The send-later presets and the custom picker's instant, with the local
// zone set by the test: ordinary days, the rounding of "in an hour", weekends
// and the gaps and repeated hours of daylight-saving changes.
#include "composer/send_later.h"
#include "local_zone.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono;

// A zone one hour ahead of UTC whose summer time starts on the last Sunday
// of March at 08:00 (08:00-08:59 skipped) and ends on the last Sunday of
// October at 19:00 (18:00-18:59 repeated), so the presets' own hours meet
// both changes.
constexpr const char* kShiftingZone = "XST-1XDT,M3.5.0/8,M10.5.0/19";

UtcTime at_utc(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
    return UtcTime(date::sys_days(date::year(y) / date::month(m) / date::day(d)) + hours(h) + minutes(min) + seconds(s));
}

// Local winter time in both zones used here is UTC+1.
UtcTime winter(int y, unsigned m, unsigned d, int h, int min, int s = 0) { return at_utc(y, m, d, h, min, s) - hours(1); }

TEST(SchedulePresets, FollowTheLocalClock) {
    LocalZone zone("Europe/Rome");
    struct Case {
        const char* name;
        UtcTime now;
        std::vector<SchedulePreset> expected;
    };
    const Case cases[] = {
        {"thursday afternoon, last second before five",
         winter(2025, 3, 6, 16, 59, 59),
         {{"Tra un'ora", winter(2025, 3, 6, 18, 0)}, {"Stasera", winter(2025, 3, 6, 18, 0)},
          {"Domani mattina", winter(2025, 3, 7, 8, 0)}}},
        {"thursday at five", winter(2025, 3, 6, 17, 0),
         {{"Tra un'ora", winter(2025, 3, 6, 18, 0)}, {"Domani mattina", winter(2025, 3, 7, 8, 0)}}},
        {"rounding up", winter(2025, 3, 6, 10, 7, 42),
         {{"Tra un'ora", winter(2025, 3, 6, 11, 10)}, {"Stasera", winter(2025, 3, 6, 18, 0)},
          {"Domani mattina", winter(2025, 3, 7, 8, 0)}}},
        {"rounding across the hour", winter(2025, 3, 6, 10, 58, 10),
         {{"Tra un'ora", winter(2025, 3, 6, 12, 0)}, {"Stasera", winter(2025, 3, 6, 18, 0)},
          {"Domani mattina", winter(2025, 3, 7, 8, 0)}}},
        {"already on five minutes", winter(2025, 3, 6, 10, 55, 30),
         {{"Tra un'ora", winter(2025, 3, 6, 11, 55)}, {"Stasera", winter(2025, 3, 6, 18, 0)},
          {"Domani mattina", winter(2025, 3, 7, 8, 0)}}},
        {"late evening", winter(2025, 3, 6, 23, 30),
         {{"Tra un'ora", winter(2025, 3, 7, 0, 30)}, {"Domani mattina", winter(2025, 3, 7, 8, 0)}}},
        {"friday", winter(2025, 3, 7, 18, 0),
         {{"Tra un'ora", winter(2025, 3, 7, 19, 0)}, {"Domani mattina", winter(2025, 3, 8, 8, 0)},
          {"Lunedì mattina", winter(2025, 3, 10, 8, 0)}}},
        {"sunday", winter(2025, 3, 9, 18, 0),
         {{"Tra un'ora", winter(2025, 3, 9, 19, 0)}, {"Domani mattina", winter(2025, 3, 10, 8, 0)},
          {"Lunedì mattina", winter(2025, 3, 10, 8, 0)}}},
        // 01:30 + 1 h is 02:30 summer time, an hour that comes twice that night.
        {"in an hour falls into the repeated hour", at_utc(2025, 10, 25, 23, 30),
         {{"Stasera", at_utc(2025, 10, 26, 17, 0)}, {"Domani mattina", at_utc(2025, 10, 27, 7, 0)},
          {"Lunedì mattina", at_utc(2025, 10, 27, 7, 0)}}},
    };
    for (const Case& c : cases) EXPECT_EQ(schedule_presets(c.now), c.expected) << c.name;
}

TEST(SchedulePresets, LeaveOutTimesThatAreSkippedOrRepeated) {
    LocalZone zone(kShiftingZone);
    // Saturday evening before the spring change: tomorrow's 08:00 does not exist.
    EXPECT_EQ(schedule_presets(winter(2025, 3, 29, 20, 0)),
              (std::vector<SchedulePreset>{{"Tra un'ora", winter(2025, 3, 29, 21, 0)},
                                           {"Lunedì mattina", at_utc(2025, 3, 31, 6, 0)}}));
    // The autumn Sunday: 18:00 comes twice.
    EXPECT_EQ(schedule_presets(at_utc(2025, 10, 26, 8, 0)),
              (std::vector<SchedulePreset>{{"Tra un'ora", at_utc(2025, 10, 26, 9, 0)},
                                           {"Domani mattina", winter(2025, 10, 27, 8, 0)},
                                           {"Lunedì mattina", winter(2025, 10, 27, 8, 0)}}));
}

TEST(SendLaterInstant, TodayPlusDaysAtTheLocalTime) {
    LocalZone zone(kShiftingZone);
    const UtcTime saturday_noon = winter(2025, 3, 29, 12, 0);
    const UtcTime october_saturday = at_utc(2025, 10, 25, 10, 0);
    struct Case {
        const char* name;
        UtcTime now;
        unsigned day, hour, minute;
        std::optional<UtcTime> expected;
    };
    const Case cases[] = {
        {"tomorrow morning in the gap", saturday_noon, 1, 8, 0, std::nullopt},
        {"late in the gap", saturday_noon, 1, 8, 45, std::nullopt},
        {"after the gap", saturday_noon, 1, 9, 0, at_utc(2025, 3, 30, 7, 0)},
        {"today", saturday_noon, 0, 23, 45, winter(2025, 3, 29, 23, 45)},
        {"two weeks on", saturday_noon, 13, 8, 0, at_utc(2025, 4, 11, 6, 0)},
        {"repeated hour takes the earlier", october_saturday, 1, 18, 30, at_utc(2025, 10, 26, 16, 30)},
        {"hour out of range", saturday_noon, 0, 24, 0, std::nullopt},
        {"minute out of range", saturday_noon, 0, 10, 60, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(send_later_instant(c.now, c.day, c.hour, c.minute), c.expected) << c.name;
}

TEST(ScheduleDayLabel, NamesTodayTomorrowThenTheDate) {
    LocalZone zone("Europe/Rome");
    const date::year_month_day today = date::year(2025) / 3 / 6;
    EXPECT_EQ(schedule_day_label(0, today, "it"), "Oggi");
    EXPECT_EQ(schedule_day_label(1, today, "it"), "Domani");
    EXPECT_EQ(schedule_day_label(2, today, "it"), "8 mar");
    EXPECT_EQ(schedule_day_label(13, today, "en"), "19 Mar");
    EXPECT_EQ(schedule_day_label(13, today, "de"), "19. März");
}

}  // namespace
}  // namespace quillery::test
