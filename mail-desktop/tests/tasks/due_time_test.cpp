/*
 * Checks parse_due_time against a table of typed texts, each paired with the time of day it must
 * give or with no value when it must be refused.
 */
#include "tasks/due_time.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

TEST(DueTime, ReadsTheAcceptedFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<TimeOfDay> expected;
    };
    // Without a separator, one or two digits are an hour and four are hour and minute, so 930 is
    // refused while 0930 is 09:30. After a separator the minute is a plain number: 7.5 is 07:05.
    const std::vector<Case> cases{
        {"18:00", TimeOfDay{18, 0}},  {"18.00", TimeOfDay{18, 0}},   {" 18 : 00 ", TimeOfDay{18, 0}},
        {"1800", TimeOfDay{18, 0}},   {"+18:+00", TimeOfDay{18, 0}}, {"18", TimeOfDay{18, 0}},
        {"7", TimeOfDay{7, 0}},       {"+9", TimeOfDay{9, 0}},       {"7.5", TimeOfDay{7, 5}},
        {"0930", TimeOfDay{9, 30}},   {"9 : 30", TimeOfDay{9, 30}},  {"23:59", TimeOfDay{23, 59}},
        {"24:00", std::nullopt},      {"12:60", std::nullopt},       {"930", std::nullopt},
        {"1:2:3", std::nullopt},      {"12:", std::nullopt},         {":30", std::nullopt},
        {"1 30", std::nullopt},       {"ab", std::nullopt},          {"", std::nullopt},
        {"++9", std::nullopt},        {"-9", std::nullopt},          {"99999999999:00", std::nullopt},
        {"1\xC3\xA9" "5", std::nullopt},  // four bytes whose third is inside "é"
    };
    for (const Case& c : cases) EXPECT_EQ(parse_due_time(c.text), c.expected) << "«" << c.text << "»";
}

}  // namespace
}  // namespace quillery
