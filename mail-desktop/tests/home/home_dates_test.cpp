#include "home/home_dates.h"
#include "i18n/dates.h"
#include "i18n/translator.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using namespace std::chrono_literals;

class HomeDates : public testing::Test {
protected:
    void TearDown() override { install_catalog(load_catalog("it")); }
};

date::year_month_day ymd(int y, unsigned m, unsigned d) { return date::year{y} / date::month{m} / date::day{d}; }

TEST_F(HomeDates, LongLabelsInEveryLanguage) {
    const auto monday = ymd(2026, 1, 5);
    struct Case {
        const char* code;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"it", "Lunedì 5 gennaio"},        {"en", "Monday, January 5"},  {"de", "Montag, 5. Januar"},
        {"es", "Lunes, 5 de enero"},       {"pt-BR", "Segunda-feira, 5 de janeiro"},
        {"fr", "Lundi 5 janvier"},         {"nl", "Maandag 5 januari"},  {"ja", "1月5日 月曜日"},
        {"zh-Hans", "1月5日 星期一"},       {"ko", "Lunedì 5 gennaio"},   {"", "Lunedì 5 gennaio"},
    };
    for (const Case& c : cases) EXPECT_EQ(long_date_label(c.code, monday), c.expected) << c.code;
}

TEST_F(HomeDates, RecentLabelsByLocalDayAndAge) {
    install_catalog(load_catalog("it"));
    const date::time_zone* rome = date::locate_zone("Europe/Rome");
    // Wednesday 7 January 2026, 00:30 in Rome.
    const UtcTime now = UtcTime(date::sys_days(ymd(2026, 1, 6)) + 23h + 30min);
    struct Case {
        UtcTime message;
        std::string expected;
    };
    const std::vector<Case> cases{
        {now - 20min, "00:10"},
        {UtcTime(date::sys_days(ymd(2026, 1, 6)) + 22h + 59min), "Ieri"},  // 23:59 local, under an hour old
        {now - 24h * 6 - 23h, "mer"},                                       // 6 days 23 hours: a weekday
        {now - 24h * 7, "31 dic"},                                          // exactly seven days: the date
        {now + 24h * 2, "ven"},                                             // later than now, not today
    };
    for (const Case& c : cases) EXPECT_EQ(recent_date_label(c.message, now, rome), c.expected);
}

TEST_F(HomeDates, TheDayStartsAtMidnightOrAtTheFirstInstantAfterASkippedOne) {
    struct Case {
        const char* zone;
        UtcTime now;
        date::year_month_day day;
        UtcTime since;
    };
    const std::vector<Case> cases{
        // Rome in winter: midnight is 23:00 UTC the day before.
        {"Europe/Rome", UtcTime(date::sys_days(ymd(2026, 1, 7)) + 10h), ymd(2026, 1, 7),
         UtcTime(date::sys_days(ymd(2026, 1, 6)) + 23h)},
        // The spring change in Rome happens at 02:00, midnight exists.
        {"Europe/Rome", UtcTime(date::sys_days(ymd(2026, 3, 29)) + 10h), ymd(2026, 3, 29),
         UtcTime(date::sys_days(ymd(2026, 3, 28)) + 23h)},
        // São Paulo skipped from 00:00 to 01:00 on 4 November 2018: the day began at 01:00 local (03:00 UTC).
        {"America/Sao_Paulo", UtcTime(date::sys_days(ymd(2018, 11, 4)) + 15h), ymd(2018, 11, 4),
         UtcTime(date::sys_days(ymd(2018, 11, 4)) + 3h)},
        // Just after the local midnight the new day has begun.
        {"Europe/Rome", UtcTime(date::sys_days(ymd(2026, 1, 6)) + 23h + 1min), ymd(2026, 1, 7),
         UtcTime(date::sys_days(ymd(2026, 1, 6)) + 23h)},
    };
    for (const Case& c : cases) {
        const LocalDayStart start = local_day_start(c.now, date::locate_zone(c.zone));
        EXPECT_EQ(start.day, c.day) << c.zone;
        EXPECT_EQ(start.since, c.since) << c.zone;
    }
}

TEST_F(HomeDates, TheLocalZoneFollowsTz) {
    setenv("TZ", "America/Sao_Paulo", 1);
    EXPECT_EQ(local_zone()->name(), "America/Sao_Paulo");
    setenv("TZ", "Europe/Rome", 1);
    EXPECT_EQ(local_zone()->name(), "Europe/Rome");
}

}  // namespace
}  // namespace quillery
