/*
 * Tests the UTF-8 checks at the edges of what is well-formed. One table covers the yes-or-no check
 * of whole strings, and the last test covers the step function, which also tells a cut-off
 * character from a wrong one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"

namespace quillery {
namespace {

TEST(Utf8, StrictCheckRefusesOverlongSurrogateAndOutOfRangeForms) {
    struct Case {
        std::string bytes;
        bool valid;
        const char* what;
    };
    // Limits are tested from both sides: ED 9F BF is U+D7FF and passes, ED A0 80 would be U+D800
    // and fails. The later rows depend on their length: "sixteen ascii by" fills two words of
    // eight bytes, and "seven b" leaves one byte, so the next character crosses the border.
    const std::vector<Case> cases = {
        {"", true, "empty"},
        {"plain ascii", true, "ascii"},
        {"caff\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "two, three and four bytes"},
        {"\xED\x9F\xBF", true, "U+D7FF, below the surrogates"},
        {"\xEE\x80\x80", true, "U+E000, above the surrogates"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF"},
        {"\xC0\xAF", false, "overlong slash in two bytes"},
        {"\xC1\xBF", false, "overlong in two bytes"},
        {"\xE0\x80\xAF", false, "overlong slash in three bytes"},
        {"\xE0\x9F\xBF", false, "overlong U+07FF"},
        {"\xF0\x80\x80\xAF", false, "overlong slash in four bytes"},
        {"\xF0\x8F\xBF\xBF", false, "overlong U+FFFF"},
        {"\xED\xA0\x80", false, "high surrogate U+D800"},
        {"\xED\xBF\xBF", false, "low surrogate U+DFFF"},
        {"\xF4\x90\x80\x80", false, "U+110000"},
        {"\xF5\x80\x80\x80", false, "lead byte F5"},
        {"\xFF", false, "byte FF"},
        {"\x80", false, "lone continuation"},
        {"ok\xE2\x82", false, "cut off at the end"},
        {"\xE2\x28\xA1", false, "continuation missing in the middle"},
        // Long ASCII runs are checked a word at a time: faults on either side of a word.
        {"sixteen ascii by\xC3\xA8tes and more", true, "valid after two words"},
        {"sixteen ascii by\xC0\xAF and more", false, "overlong after two words"},
        {"seven b\xE2\x82\xAC then eight more bytes", true, "a character across a word's end"},
        {"seven b\xED\xA0\x80 then eight more bytes", false, "a surrogate across a word's end"},
        {"a whole word\x80", false, "lone continuation after a word"},
        {"twelve bytes\xE2\x82", false, "cut off after a word"},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
}

TEST(Utf8, SequenceTellsAnUnfinishedCharacterFromAnInvalidOne) {
    EXPECT_EQ(utf8_sequence_at("\xF0\x9F\x98", 0).step, Utf8Step::unfinished);
    // An unfinished character reports the bytes present, three of four here.
    EXPECT_EQ(utf8_sequence_at("\xF0\x9F\x98", 0).size, 3u);
    EXPECT_EQ(utf8_sequence_at("\xED\xA0\x80", 0).step, Utf8Step::invalid);
    // An invalid one reports a single byte, although three were given.
    EXPECT_EQ(utf8_sequence_at("\xED\xA0\x80", 0).size, 1u);
    // The second argument is a byte offset, here just past the "a".
    EXPECT_EQ(utf8_sequence_at("a\xC3\xA8", 1).step, Utf8Step::valid);
    EXPECT_EQ(utf8_sequence_at("a\xC3\xA8", 1).size, 2u);
}

}  // namespace
}  // namespace quillery
