/*
 * Pins down how a UTC moment becomes text and is read back, in a JSON form with T and Z and in a
 * stored form with a space and three decimals. Both groups derive their expected moments from the
 * shared base by adding durations. The accepting tests compare moments, so many spellings can
 * share one result. The refusing tests compare the whole error text, so rewording a message breaks
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "models/store_time.h"

namespace quillery {
namespace {

using namespace std::chrono_literals;

// A failed parse is recorded without ending the test, and the caller goes on with the epoch. The
// error is read only on failure, since gtest evaluates streamed operands only then.
UtcTime at(std::string_view json_form) {
    auto moment = parse_json_time(json_form);
    EXPECT_TRUE(moment) << json_form << ": " << moment.error().full();
    return moment.value_or(UtcTime{});
}

// Whole seconds only, so a duration added in a test is exactly the fraction expected in its text.
const UtcTime base = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + 14h + 7min + 9s;

// The fraction has 0, 3, 6 or 9 digits, the shortest group that holds the value: 120us needs six
// and gives .000120. Before 1970 the seconds round down, so minus 1ms is 23:59:59 plus .999.
TEST(JsonTime, FractionDigitsFollowThePrecision) {
    EXPECT_EQ(format_json_time(base), "2024-03-05T14:07:09Z");
    EXPECT_EQ(format_json_time(base + 120ms), "2024-03-05T14:07:09.120Z");
    EXPECT_EQ(format_json_time(base + 120us), "2024-03-05T14:07:09.000120Z");
    EXPECT_EQ(format_json_time(base + 100ns), "2024-03-05T14:07:09.000000100Z");
    EXPECT_EQ(format_json_time(UtcTime{}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(format_json_time(UtcTime{} - 1ms), "1969-12-31T23:59:59.999Z");
}

// Offsets are subtracted to reach UTC: 16:07:09+02:00 and 12:37:09-01:30 both give 14:07:09, and
// 00:07:09+10:00 falls back to the previous day.
TEST(JsonTime, ReadsOffsetsAndSeparators) {
    const struct {
        std::string_view text;
        UtcTime expected;
    } cases[] = {
        {"2024-03-05T14:07:09Z", base},
        {"2024-03-05 14:07:09.120 UTC", base + 120ms},
        {"2024-03-05t14:07:09.120utc", base + 120ms},
        {"2024-03-05T16:07:09+02:00", base},
        {"2024-03-05T16:07:09+0200", base},
        {"2024-03-05T12:37:09-01:30", base},
        {"2024-03-05T14:07:09.123456789z", base + 123456789ns},
        {"2024-03-05T14:07:09.1234567891Z", base + 123456789ns},
        {"2024-03-05T14:07:09 Z ", base},
        {"2024-03-06T00:07:09+10:00", base},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.text), c.expected) << c.text;
}

// A full time without a zone counts as cut short, not as UTC. A 64-bit count of nanoseconds from
// 1970 ends in 2262, so the well-formed year 3000 is out of range.
TEST(JsonTime, RefusesWithTheDateParserTexts) {
    const struct {
        std::string_view text;
        std::string_view error;
    } cases[] = {
        {"2024-03-05 14:07:09.120", "premature end of input"},
        {"2024-03-05T14:07:09", "premature end of input"},
        {"2024-13-05T14:07:09Z", "input is out of range"},
        {"2024-02-30T14:07:09Z", "input is out of range"},
        {"2024-03-05T24:07:09Z", "input is out of range"},
        {"2024-03-05T14:07:09+02:60", "input is out of range"},
        {"2024/03/05T14:07:09Z", "input contains invalid characters"},
        {"2024-03-05X14:07:09Z", "input contains invalid characters"},
        {"2024-03-05T14:07:09Zx", "trailing input"},
        {"", "premature end of input"},
        {"3000-01-01T00:00:00Z", "input is out of range"},
    };
    for (const auto& c : cases) {
        auto moment = parse_json_time(c.text);
        ASSERT_FALSE(moment) << c.text;
        EXPECT_EQ(moment.error().full(), c.error) << c.text;
    }
}

TEST(JsonTime, RoundTripsAcrossPrecisions) {
    for (auto moment : {base, base + 1ms, base + 1us, base + 1ns, base + 999999999ns})
        EXPECT_EQ(at(format_json_time(moment)), moment);
}

// 120.9ms is written as .120, not .121. Cutting also means that .999999999 cannot carry into the
// next second.
TEST(StoredTime, WritesMillisecondsTruncated) {
    EXPECT_EQ(format_store_datetime(base), "2024-03-05 14:07:09.000");
    EXPECT_EQ(format_store_datetime(base + 120900us), "2024-03-05 14:07:09.120");
    EXPECT_EQ(format_store_datetime(base + 999999999ns), "2024-03-05 14:07:09.999");
}

// Unlike the JSON form, a text without a zone is accepted here and read as UTC. Decimals are a
// fraction, so .5 means 500ms, not 5ms.
TEST(StoredTime, ReadsStoredAndRfc3339Forms) {
    const struct {
        std::string_view text;
        UtcTime expected;
    } cases[] = {
        {"2024-03-05 14:07:09.120", base + 120ms},
        {"2024-03-05 14:07:09", base},
        {"2024-03-05T16:07:09+02:00", base},
        {"2024-03-05 14:07:09.120Z", base + 120ms},
        {"2024-03-05 14:07:09.5", base + 500ms},
    };
    for (const auto& c : cases) {
        auto moment = parse_store_datetime(c.text);
        ASSERT_TRUE(moment) << c.text << ": " << moment.error().full();
        EXPECT_EQ(*moment, c.expected) << c.text;
    }
    // Equality holds because 7ms is a whole number of milliseconds; finer parts would be lost in
    // writing.
    EXPECT_EQ(*parse_store_datetime(format_store_datetime(base + 7ms)), base + 7ms);
}

// A T without a zone fits neither accepted form, and a leading space is refused rather than
// skipped.
TEST(StoredTime, RefusesOtherTexts) {
    const struct {
        std::string_view text;
        std::string_view error;
    } cases[] = {
        {"2024-03-05T14:07:09", "input contains invalid characters"},
        {"2024-03-05 14:07:09 x", "trailing input"},
        {" 2024-03-05 14:07:09", "input contains invalid characters"},
        {"2024-03-05 14:07", "premature end of input"},
        {"2024-03-32 14:07:09", "input is out of range"},
    };
    for (const auto& c : cases) {
        auto moment = parse_store_datetime(c.text);
        ASSERT_FALSE(moment) << c.text;
        EXPECT_EQ(moment.error().full(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace quillery
