/*
 * Checks the streaming UTF-8 filter, which takes text in arbitrary pieces and gives back whole
 * characters. The caller owns the pending string and passes the same one each time, since it
 * carries an unfinished character to the next call.
 */
#include <gtest/gtest.h>

#include "engine/utf8_stream.h"

namespace quillery {
namespace {

// E2 82 AC is the euro sign. Its first two bytes wait in pending until the third arrives, while
// the "a" before them is given out at once.
TEST(DrainValidUtf8, SplitCharacterComesOutWhole) {
    std::string pending;
    EXPECT_EQ(drain_valid_utf8(pending, "a\xE2\x82"), "a");
    EXPECT_EQ(pending, "\xE2\x82");
    EXPECT_EQ(drain_valid_utf8(pending, "\xAC!"), "\xE2\x82\xAC!");
    EXPECT_TRUE(pending.empty());
}

TEST(DrainValidUtf8, InvalidBytesBecomeReplacementAtOnce) {
    // With an invalid byte in the piece nothing is held back, so pending must be empty after each
    // case. ED A0 80 gives three replacement characters, one per byte.
    struct Case {
        std::string piece;
        std::string expected;
    };
    const Case cases[] = {
        {"\xFF", "\xEF\xBF\xBD"},
        {"x\x80y", "x\xEF\xBF\xBDy"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not text
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong form
        {"\xFF\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // the unfinished tail goes too
    };
    for (const Case& c : cases) {
        std::string pending;
        EXPECT_EQ(drain_valid_utf8(pending, c.piece), c.expected) << c.piece;
        EXPECT_TRUE(pending.empty());
    }
}

TEST(DrainValidUtf8, FourByteCharacterAcrossThreePieces) {
    std::string pending;
    EXPECT_EQ(drain_valid_utf8(pending, "\xF0\x9F"), "");
    EXPECT_EQ(drain_valid_utf8(pending, "\x98"), "");
    EXPECT_EQ(drain_valid_utf8(pending, "\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace quillery
