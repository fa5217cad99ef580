#include "i18n/translator.h"
#include "tasks/due_calendar.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using date::year_month_day;

year_month_day ymd(int y, unsigned m, unsigned d) { return date::year{y} / date::month{m} / date::day{d}; }

TEST(DueCalendar, GridsStartOnMondayAndEndWithTheMonthForEveryFirstWeekday) {
    struct Case {
        year_month_day month;
        std::size_t rows;
        year_month_day first_cell, last_cell;
    };
    // Months whose first day falls on each weekday, and both kinds of February.
    const std::vector<Case> cases{
        {ymd(2021, 2, 1), 4, ymd(2021, 2, 1), ymd(2021, 2, 28)},    // Monday, 28 days: no other month's days
        {ymd(2026, 9, 1), 5, ymd(2026, 8, 31), ymd(2026, 10, 4)},   // Tuesday
        {ymd(2026, 4, 1), 5, ymd(2026, 3, 30), ymd(2026, 5, 3)},    // Wednesday
        {ymd(2026, 1, 1), 5, ymd(2025, 12, 29), ymd(2026, 2, 1)},   // Thursday, crosses the year
        {ymd(2026, 5, 1), 5, ymd(2026, 4, 27), ymd(2026, 5, 31)},   // Friday
        {ymd(2026, 8, 1), 6, ymd(2026, 7, 27), ymd(2026, 9, 6)},    // Saturday, 31 days
        {ymd(2026, 3, 1), 6, ymd(2026, 2, 23), ymd(2026, 4, 5)},    // Sunday, 31 days
        {ymd(2015, 2, 1), 5, ymd(2015, 1, 26), ymd(2015, 3, 1)},    // Sunday, 28 days
        {ymd(2024, 2, 1), 5, ymd(2024, 1, 29), ymd(2024, 3, 3)},    // leap year: the 29th is in the grid
        {ymd(2016, 2, 1), 5, ymd(2016, 2, 1), ymd(2016, 3, 6)},     // leap year starting on a Monday
    };
    for (const Case& c : cases) {
        const auto weeks = calendar_weeks(c.month);
        ASSERT_EQ(weeks.size(), c.rows) << static_cast<int>(c.month.year()) << "-" << static_cast<unsigned>(c.month.month());
        EXPECT_EQ(weeks.front().front(), c.first_cell);
        EXPECT_EQ(weeks.back().back(), c.last_cell);
        EXPECT_EQ(date::weekday(date::sys_days(weeks.front().front())), date::Monday);
        for (std::size_t r = 1; r < weeks.size(); ++r)
            EXPECT_EQ(date::sys_days(weeks[r].front()) - date::sys_days(weeks[r - 1].back()), date::days(1));
    }
}

TEST(DueCalendar, TitlesAndDayIds) {
    EXPECT_EQ(calendar_title("it", ymd(2026, 12, 1)), "Dicembre 2026");
    EXPECT_EQ(calendar_title("en", ymd(2026, 12, 1)), "December 2026");
    EXPECT_EQ(calendar_title("ja", ymd(2026, 12, 1)), "12月 2026");
    EXPECT_EQ(calendar_title("zh-Hans", ymd(2027, 1, 1)), "1月 2027");
    EXPECT_EQ(calendar_day_id(ymd(2026, 3, 14)), "task-cal-2026-03-14");
}

}  // namespace
}  // namespace quillery
