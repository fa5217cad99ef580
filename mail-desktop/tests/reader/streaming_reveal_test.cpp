// The streamed reveal on a hand-driven clock: how many characters each frame
// shows, how long a revealed stretch glows, where a replaced text resumes and
// the colour of each glowing character.
#include "reader/streaming_text.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

const StreamClock::time_point kStart{};
constexpr std::chrono::nanoseconds kFrame{16'666'667};  // 60 frames a second

StreamingText stream_of(std::string text) {
    StreamingText stream;
    set_streamed_text(stream, std::move(text));
    return stream;
}

TEST(StreamedReveal, CharactersPerFrameFollowTheHiddenText) {
    struct Case {
        std::size_t hidden;
        std::chrono::nanoseconds gap;
        std::vector<std::size_t> revealed;  // after each frame, the first one included
    };
    const std::vector<Case> cases{
        {30, kFrame, {0, 1, 2, 3, 4}},           // 60 characters a second at least
        {700, kFrame, {0, 16, 32, 48}},          // 700 / 0.7 s: about 1000 a second, the fraction carried
        {30, 2s, {0, 6, 12}},                    // a frame after a pause counts 0.1 s
        {3, 100ms, {0, 3, 3}},                   // never beyond the end
    };
    for (const Case& c : cases) {
        StreamingText stream = stream_of(std::string(c.hidden, 'a'));
        for (std::size_t i = 0; i < c.revealed.size(); ++i) {
            EXPECT_TRUE(advance_streamed_text(stream, kStart + c.gap * static_cast<int>(i)));
            EXPECT_EQ(stream.revealed, c.revealed[i]) << c.hidden << " frame " << i;
        }
    }
}

TEST(StreamedReveal, TheFirstCallSetsTheClocksAndRevealsNothing) {
    StreamingText stream = stream_of("ciao");
    EXPECT_TRUE(advance_streamed_text(stream, kStart + 5s));
    EXPECT_EQ(stream.revealed, 0u);
    EXPECT_EQ(stream.last_frame, kStart + 5s);
    EXPECT_EQ(stream.started_at, kStart + 5s);
    StreamingText empty;
    EXPECT_FALSE(advance_streamed_text(empty, kStart));
}

TEST(StreamedReveal, AStretchGlowsForNineTenthsOfASecond) {
    StreamingText stream = stream_of("abc");
    advance_streamed_text(stream, kStart);
    advance_streamed_text(stream, kStart + 100ms);  // all three shown in one chunk
    ASSERT_EQ(stream.revealed, 3u);
    ASSERT_EQ(stream.chunks.size(), 1u);
    EXPECT_TRUE(advance_streamed_text(stream, kStart + 100ms + 899ms));  // nothing hidden, still glowing
    EXPECT_EQ(stream.chunks.size(), 1u);
    EXPECT_FALSE(advance_streamed_text(stream, kStart + 100ms + 900ms));
    EXPECT_TRUE(stream.chunks.empty());
    // More text after the pause goes on from where the reveal stopped.
    set_streamed_text(stream, "abcdef");
    advance_streamed_text(stream, kStart + 10s);
    EXPECT_EQ(stream.revealed, 6u);
    EXPECT_EQ(stream.revealed_chars, 6u);
}

TEST(StreamedReveal, AReplacedTextResumesWhereTheTwoPart) {
    StreamingText stream = stream_of("- abc");
    advance_streamed_text(stream, kStart);
    advance_streamed_text(stream, kStart + 50ms);  // "- a"
    advance_streamed_text(stream, kStart + 100ms);  // "- abc"
    ASSERT_EQ(stream.chunks.size(), 2u);
    set_streamed_text(stream, "- abX");
    EXPECT_EQ(stream.revealed, 4u);
    ASSERT_EQ(stream.chunks.size(), 2u);
    EXPECT_EQ(stream.chunks[1].end, 4u);
    set_streamed_text(stream, "• abX");  // the bullet rewritten: back to the start, chunks gone
    EXPECT_EQ(stream.revealed, 0u);
    EXPECT_TRUE(stream.chunks.empty());
    EXPECT_EQ(stream.revealed_chars, 5u);  // never goes back
    set_streamed_text(stream, "• abX");
    EXPECT_EQ(stream.revealed, 0u);
}

TEST(StreamedReveal, MultiByteCharactersAreRevealedAndTintedWhole) {
    StreamingText stream = stream_of("àé😀z");
    advance_streamed_text(stream, kStart);
    advance_streamed_text(stream, kStart + 50ms);  // 3 characters at 60 a second
    EXPECT_EQ(stream.revealed, std::string("àé😀").size());
    const Theme theme = build_theme(false, 0);
    const auto runs = streamed_text_runs(stream, theme, kStart + 100ms);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].length, 1);
    EXPECT_EQ(runs[1].length, 1);
    EXPECT_EQ(runs[2].length, 2);
    for (const qui::TextRun& run : runs) EXPECT_TRUE(run.style.color);
}

float distance(qui::Hsla a, qui::Hsla b) {
    const QColor x = a.to_qcolor(), y = b.to_qcolor();
    return static_cast<float>(std::abs(x.redF() - y.redF()) + std::abs(x.greenF() - y.greenF()) +
                              std::abs(x.blueF() - y.blueF()) + std::abs(x.alphaF() - y.alphaF()));
}

TEST(StreamedReveal, GlowColoursFadeInThenSettleIntoTheTextColour) {
    const Theme theme = build_theme(true, 0);
    StreamingText stream;
    stream.text = "ciao mondo";
    stream.revealed = 10;
    stream.started_at = kStart + 225ms;  // the pattern has not moved yet at the first look
    stream.chunks.push_back({0, 4, kStart});
    stream.chunks.push_back({4, 10, kStart + 100ms});
    // The replaced text left fewer revealed characters than the chunks hold: ordinals start at 0.
    stream.revealed_chars = 2;
    const auto at = [&](StreamClock::time_point now) { return streamed_text_runs(stream, theme, now); };
    // The first chunk in full glow 0.225 s after it showed: the first palette colour, opaque.
    const auto glowing = at(kStart + 225ms);
    ASSERT_EQ(glowing.size(), 10u);
    EXPECT_LT(distance(*glowing[0].style.color, srgb_to_hsla(0x0894FF)), 0.01f);
    EXPECT_GT(distance(*glowing[1].style.color, srgb_to_hsla(0x0894FF)), 0.01f);  // the pattern moves along
    // The second chunk has only just appeared: transparent.
    EXPECT_LT(at(kStart + 100ms)[4].style.color->a, 0.01f);
    // Near the end of its glow a character has nearly the text colour.
    EXPECT_LT(distance(*at(kStart + 899ms)[0].style.color, theme.text), 0.02f);
    // A settled prefix before the oldest chunk is one run without a colour of its own.
    stream.chunks.pop_front();
    const auto settled = at(kStart + 300ms);
    ASSERT_EQ(settled.size(), 7u);
    EXPECT_EQ(settled[0].length, 4);
    EXPECT_FALSE(settled[0].style.color);
    stream.chunks.clear();
    EXPECT_TRUE(at(kStart).empty());
}

}  // namespace
}  // namespace quillery::test
