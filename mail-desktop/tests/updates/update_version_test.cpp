/*
 * Feeds text to parse_update_version and checks which inputs give a version, which fields come out
 * and how two results compare. Rejected text comes back as an empty optional, so the order test
 * asserts both parses before it dereferences them. Suffixes are kept as lists of strings, and the
 * build part takes part in both order and equality.
 */
#include "updates/update_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery {
namespace {

TEST(UpdateVersion, LenientInputStrictGrammar) {
    struct Case {
        std::string text;
        bool parses;
    };
    // The core numbers must fit in 64 unsigned bits: 18446744073709551615 is the largest that
    // does, and one more is refused rather than wrapped. A leading zero is refused in the core and
    // in a numeric pre-release part, but accepted in the build part, as in "+build.01".
    const std::vector<Case> cases = {
        {"1.0.1", true},          {"v1.0.1", true},         {"vV2.0", true},         {"  1.0.1\n", true},
        {"2", true},              {"1.4", true},            {"1.1-beta.1", true},    {"1.0.1+7", true},
        {"1.0.1-rc.1+build.01", true}, {"18446744073709551615.0.0", true},
        {"1.0.01", false},        {"1.0.1.1", false},       {"18446744073709551616.0.0", false},
        {"1.0.1-", false},        {"1.0.1+", false},        {"1.0.1-beta..1", false}, {"1.0.1-01", false},
        {"1. 0.1", false},        {"1.x.1", false},         {"", false},             {"v", false},
        {"1..1", false},          {"1.0.1-bèta", false},    {"-1.0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_update_version(c.text).has_value(), c.parses) << c.text;
}

TEST(UpdateVersion, ShortCoresArePaddedAndSuffixesKept) {
    const auto version = parse_update_version("v1.4-rc.2+sha.5");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 1u);
    EXPECT_EQ(version->minor, 4u);
    EXPECT_EQ(version->patch, 0u);
    EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "2"}));
    EXPECT_EQ(version->build, (std::vector<std::string>{"sha", "5"}));
}

TEST(UpdateVersion, OrderIsTotal) {
    // Each version is strictly below the next one.
    const std::vector<std::string> ascending = {
        "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",  "1.0.0-beta.2", "1.0.0-beta.11",
        "1.0.0-rc.1",    "1.0.0",         "1.0.0+1",          "1.0.0+01",    "1.0.0+2",      "1.0.0+2.0",
        "1.0.0+a",       "1.0.0+b",       "1.0.1-beta.1",     "1.0.1",       "1.0.1+7",      "1.0.2",
        "1.1",           "1.10.0",        "2.0.0",            "18446744073709551615.0.0",
    };
    // Comparing neighbours is enough as long as the order is transitive. Numeric parts compare by
    // value, so beta.2 is below beta.11 and 1.1 below 1.10.0; +1 and +01 have equal values, and
    // the longer spelling goes second.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        const auto low = parse_update_version(ascending[i]);
        const auto high = parse_update_version(ascending[i + 1]);
        ASSERT_TRUE(low && high) << ascending[i] << " / " << ascending[i + 1];
        EXPECT_LT(*low, *high) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(*high, *low) << ascending[i + 1] << " > " << ascending[i];
    }
}

TEST(UpdateVersion, EqualOnlyWhenAllPartsAre) {
    EXPECT_EQ(*parse_update_version("v1.0.1"), *parse_update_version(" 1.0.1 "));
    EXPECT_EQ(*parse_update_version("1.1"), *parse_update_version("1.1.0"));
    EXPECT_NE(*parse_update_version("1.0.0+1"), *parse_update_version("1.0.0+01"));
    // A missing build part is not the same as build 0.
    EXPECT_NE(*parse_update_version("1.0.0"), *parse_update_version("1.0.0+0"));
}

}  // namespace
}  // namespace quillery
