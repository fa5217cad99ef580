/*
 * Pins down the wording of relative times, month and weekday names, and date-time labels in
 * several languages. Each test passes a fixed moment, a language code and a time zone, so results
 * depend neither on the clock nor on the machine's zone. The expected strings mark the limits
 * where one unit gives way to the next.
 */
#include "i18n/dates.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using namespace std::chrono_literals;

const date::time_zone* utc() { return date::locate_zone("Etc/UTC"); }

// Noon, so that hour offsets stay on the same local day.
Moment noon() { return date::sys_days{date::year{2025} / 6 / 15} + 12h; }

TEST(RelativeTime, PicksTheUnitByElapsedTimeAndCalendarDays) {
    const Moment now = noon();
    // Pairs sit on both sides of each limit: 59 s is still "now", 60 s is a minute. A negative age
    // is a moment in the future and also reads "now". From noon, 30 h back is 06:00 on the day
    // before, so "yesterday".
    const std::vector<std::pair<std::chrono::seconds, const char*>> cases = {
        {-3600s, "now"},
        {59s, "now"},
        {60s, "1 minute ago"},
        {119s, "1 minute ago"},
        {3599s, "59 minutes ago"},
        {3600s, "1 hour ago"},
        {30h, "yesterday"},
        {50h, "2 days ago"},
        {date::days{7}, "last week"},
        {date::days{13}, "last week"},
        {date::days{14}, "2 weeks ago"},
        {date::days{29}, "4 weeks ago"},
        {date::days{30}, "last month"},
        {date::days{59}, "last month"},
        {date::days{60}, "2 months ago"},
        {date::days{364}, "12 months ago"},
        {date::days{365}, "last year"},
        {date::days{730}, "2 years ago"},
    };
    for (const auto& [ago, expected] : cases) {
        EXPECT_EQ(relative_time_at(now - ago, now, "en", utc()), expected) << ago.count() << " s";
    }
}

TEST(RelativeTime, HoursStayHoursAcrossMidnightWithinADay) {
    // At 02:00, ten hours back is 16:00 on the previous date, yet hours are expected below 24 h.
    // 86399 s is one second short of a day and rounds down to 23 hours.
    const Moment now = date::sys_days{date::year{2025} / 6 / 15} + 2h;
    EXPECT_EQ(relative_time_at(now - 10h, now, "en", utc()), "10 hours ago");
    EXPECT_EQ(relative_time_at(now - 86399s, now, "en", utc()), "23 hours ago");
}

TEST(RelativeTime, UsesTheLanguageOfTheCode) {
    const Moment now = noon();
    EXPECT_EQ(relative_time_at(now - 3h, now, "pt-BR", utc()), "há 3 horas");
    // Codes match by exact case: "EN" is not "en" and gets the Italian wording.
    EXPECT_EQ(relative_time_at(now - 3h, now, "EN", utc()), "3 ore fa");
    EXPECT_EQ(relative_time_at(now - date::days{400}, now, "fr", utc()), "l\u2019année dernière");
    EXPECT_EQ(relative_unit_text(relative_units(0), 2, 1), "1 giorno fa");
}

TEST(Dates, MonthNamesAndWeekdayHeaders) {
    EXPECT_EQ(month_name("de", 0), "Januar");
    // Months count from 0, so 13 is past the end and German gives its last name.
    EXPECT_EQ(month_name("de", 13), "Dezember");
    EXPECT_EQ(month_name("ja", 13), "13月");
    // Weeks start on Monday: index 0 is Monday and index 6 Sunday.
    EXPECT_EQ(short_weekday_names("en")[0], "MO");
    EXPECT_EQ(short_weekday_names("it")[0], "L");
    EXPECT_EQ(short_weekday_names("es")[2], "M");
    EXPECT_EQ(short_weekday_names("ja")[6], "日");
    EXPECT_EQ(short_weekday_names("zh-Hans")[0], "一");
}

TEST(Dates, DateTimeLabelInTheLocalZone) {
    const Moment moment = date::sys_days{date::year{2025} / 3 / 5} + 14h + 30min;
    EXPECT_EQ(date_time_label_in(moment, "it", utc()), "5 mar 2025, 14:30");
    EXPECT_EQ(date_time_label_in(moment, "en", utc()), "Mar 5 2025, 14:30");
    EXPECT_EQ(date_time_label_in(moment, "ja", utc()), "2025年3月5日, 14:30");
    EXPECT_EQ(date_time_label_in(moment, "de", utc()), "5. März 2025, 14:30");
    EXPECT_EQ(date_time_label_in(moment, "pt-BR", utc()), "5 de mar. 2025, 14:30");
    // Two hours ahead of UTC: 23:30 UTC is 01:30 of the next day.
    const Moment late = date::sys_days{date::year{2025} / 3 / 5} + 23h + 30min;
    // Etc zone names have their sign reversed, so GMT-2 is UTC+2.
    EXPECT_EQ(date_time_label_in(late, "it", date::locate_zone("Etc/GMT-2")), "6 mar 2025, 01:30");
}

}  // namespace
}  // namespace quillery
