/*
 * Checks how moments in time become the texts shown in the message list and the reader. Labels
 * depend on two process-wide settings, the local time zone and the installed catalogue, so the
 * tests pick the language, and the zone where it matters, before asking for a label. Teardown puts
 * Italian and UTC back for whatever runs next in the same process. The list and reader labels are
 * given "now" as an argument, so no result depends on the clock.
 */
#include "i18n/translator.h"
#include "i18n/date_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quillery {
namespace {

using namespace std::chrono;

UtcTime utc(int y, unsigned mo, unsigned d, int h, int mi, milliseconds extra = 0ms) {
    return UtcTime(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + extra);
}

class DateLabels : public testing::Test {
protected:
    void SetUp() override { zone("UTC"); }
    void TearDown() override {
        install_catalog(load_catalog("it"));
        zone("UTC");
    }
    static void zone(const char* tz) {
        // The C library takes a changed TZ into account on tzset; localtime_r, for one, is not
        // required to look at the variable again by itself.
        setenv("TZ", tz, 1);
        tzset();
    }
    static void language(const char* code) { install_catalog(load_catalog(code)); }
};

TEST_F(DateLabels, ListLabelsByAge) {
    language("it");
    const UtcTime now = utc(2026, 1, 7, 9, 0);  // a Wednesday
    struct Case {
        UtcTime moment;
        std::string expected;
    };
    // The two cases around seven days differ by 100 ms: 604'799'900 ms is just short of 604'800 s
    // and still gives the weekday, while exactly seven days gives day and month.
    const std::vector<Case> cases{
        {utc(2026, 1, 7, 8, 5), "08:05"},
        {utc(2026, 1, 7, 23, 59), "23:59"},           // later today
        {utc(2026, 1, 6, 23, 59), tr("Ieri")},
        {utc(2025, 12, 31, 10, 0), "mer"},            // the Wednesday before, less than seven days old
        {now - 604'799'900ms, "mer"},
        {now - seconds(604'800), "31 dic"},
        {utc(2026, 1, 9, 9, 0), "9 gen"},             // in the future: day and month
        {utc(2025, 3, 5, 9, 0), "5 mar"},             // no year in the list
    };
    for (const Case& c : cases) EXPECT_EQ(list_date_label(c.moment, now), c.expected);
}

TEST_F(DateLabels, DaysAreDecidedByLocalDates) {
    zone("Europe/Rome");
    language("it");
    // 00:10 in Rome on 1 January; a message at 23:55 local time is yesterday's.
    const UtcTime now = utc(2025, 12, 31, 23, 10);
    EXPECT_EQ(list_date_label(utc(2025, 12, 31, 22, 55), now), tr("Ieri"));
    EXPECT_EQ(reader_date_label(utc(2025, 12, 31, 22, 55), now), tr_args("Ieri, %@", {std::string("23:55")}));
    EXPECT_EQ(reader_date_label(utc(2025, 12, 29, 8, 7), now), "29 dic 2025, 09:07");
    // 23:05 UTC is 00:05 on 1 January in Rome, so it is today's, although its UTC date is the same
    // as yesterday's message above.
    EXPECT_EQ(reader_date_label(utc(2025, 12, 31, 23, 5), now), tr_args("Oggi, %@", {std::string("00:05")}));
}

TEST_F(DateLabels, PatternsOfTheNineLanguages) {
    const LocalTime monday{2026, 1, 5, 9, 7, 0};
    struct Case {
        const char* code;
        const char* weekday;
        const char* short_dm;
        const char* long_dm;
        const char* short_dmy;
        const char* full;
    };
    const std::vector<Case> cases{
        {"it", "lun", "5 gen", "5 gennaio", "5 gen 2026", "lunedì 5 gennaio 2026, 09:07"},
        {"en", "Mon", "5 Jan", "5 January", "5 Jan 2026", "Monday, 5 January 2026, 09:07"},
        {"de", "Mo.", "5. Jan.", "5. Januar", "5. Jan. 2026", "Montag, 5. Januar 2026, 09:07"},
        {"es", "lun", "5 ene", "5 de enero", "5 ene 2026", "lunes, 5 de enero de 2026, 09:07"},
        {"fr", "lun.", "5 janv.", "5 janvier", "5 janv. 2026", "lundi, 5 janvier 2026, 09:07"},
        {"ja", "月", "1月5日", "1月5日", "2026年1月5日", "2026年1月5日 月曜日 09:07"},
        {"nl", "ma", "5 jan", "5 januari", "5 jan 2026", "maandag 5 januari 2026, 09:07"},
        {"pt-BR", "seg.", "5 de jan.", "5 de janeiro", "5 de jan. 2026", "segunda-feira, 5 de janeiro de 2026, 09:07"},
        {"zh-Hans", "周一", "1月5日", "1月5日", "2026年1月5日", "2026年1月5日 星期一 09:07"},
        {"pt", "lun", "5 gen", "5 gennaio", "5 gen 2026", nullptr},  // an unknown code: Italian names
    };
    for (const Case& c : cases) {
        // Weekday names start from Monday at index 0, and 5 January 2026 is a Monday.
        EXPECT_EQ(date_names(c.code).short_weekdays[0], c.weekday) << c.code;
        EXPECT_EQ(day_month_label(monday, c.code, false), c.short_dm) << c.code;
        EXPECT_EQ(day_month_label(monday, c.code, true), c.long_dm) << c.code;
        EXPECT_EQ(day_month_year_label(monday, c.code, false), c.short_dmy) << c.code;
        // The full label takes no language code but follows the installed catalogue, so the row
        // with the unknown code has nothing to compare.
        if (!c.full) continue;
        language(c.code);
        // The extra 30 seconds must be dropped, not rounded up: 09:07:30 reads 09:07.
        EXPECT_EQ(full_date_time_label(utc(2026, 1, 5, 9, 7, 30s)), c.full) << c.code;
    }
}

}  // namespace
}  // namespace quillery
