/*
 * Checks the text-selection model without opening a window: blocks of text share one running byte
 * offset, and a selection is an anchor and a head on that scale. A pass starts from the state,
 * hands each block its start offset and its ranges split at the selection, and collects the
 * registered blocks. Copying, word lookup, presses, drags and select-all then read the blocks kept
 * in the state, so most tests fill those first and act afterwards. Offsets count UTF-8 bytes,
 * while text runs and the conversion helpers deal in UTF-16 units, so several cases use multi-byte
 * characters.
 */
#include "text_selection/selection_pass.h"
#include "text_selection/selection_state.h"
#include "ui/shortcut_label.h"
#include "input/utf8_offsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery {
namespace {

struct ModelBlockSpec {
    std::string text;
    // Decides what joins this block to the one before it when copied: a line break if true, a
    // space if false.
    bool starts_new_line = true;
};

// Registers the blocks as one render would (without layouts) and hands them
// to the state.
void set_blocks(SelectionState& state, const std::vector<ModelBlockSpec>& specs) {
    // The highlight colour is arbitrary here, since these blocks are used for their offsets and
    // text rather than their styling.
    SelectionPass pass = begin_selection_pass(state, qui::white());
    for (const ModelBlockSpec& spec : specs) {
        // Must run once per block and in order: it returns the block's start and moves the running
        // offset past the text and its gap, which places the next block.
        const auto [start, ranges] = selection_runs(pass, spec.text, {});
        register_selection_block(pass, start, std::make_shared<const std::string>(spec.text), spec.starts_new_line,
                                 std::make_shared<BlockLayout>());
    }
    // The functions under test look for blocks in the state, not in the pass, so without this copy
    // they would find none of the new ones.
    state.blocks = *pass.blocks;
}

// Sets both ends directly and leaves the dragging flag alone. The head may lie before the anchor,
// as in a backward selection.
void select(SelectionState& state, std::size_t anchor, std::size_t head) {
    state.anchor = anchor;
    state.head = head;
}

// Each block takes its byte length plus one: "abc" covers 0 to 3, so the empty block starts at 4
// and, with no length but still a gap, pushes the next to 5. "héllo" is 6 bytes long because é
// takes two, hence the end at 11.
TEST(SelectionPass, BlocksTakeTheirLengthPlusAGapInTheRunningOffsets) {
    SelectionState state;
    set_blocks(state, {{"abc"}, {""}, {"héllo"}});
    ASSERT_EQ(state.blocks.size(), 3u);
    EXPECT_EQ(state.blocks[0].start, 0u);
    EXPECT_EQ(state.blocks[1].start, 4u);
    EXPECT_EQ(state.blocks[2].start, 5u);
    EXPECT_EQ(state.blocks[2].end(), 11u);
}

// The selection is given in running offsets, whereas the given and expected ranges count from the
// start of the block.
struct RunsCase {
    const char* name;
    std::size_t block_start_offset;  // where the selection sits relative to the block
    OffsetRange selection;
    std::vector<StyledRange> given;
    // (start, end, highlighted, bold) per resulting range
    std::vector<std::tuple<std::size_t, std::size_t, bool, bool>> expected;
};

TEST(SelectionRuns, SplitsTheBlocksRangesAtTheSelection) {
    qui::TextStyle bold;
    bold.font_weight = 700;
    const qui::Hsla highlight = qui::rgb(0x3366ff).alpha_mul(0.22f);
    const std::string text = "one two three";  // 13 bytes
    // With 2 to 6 selected and 4 to 7 bold, the cuts fall at 2, 4, 6 and 7, giving five ranges
    // that cover all 13 bytes, unstyled stretches included. A block starting at 10 sees a
    // selection of 0 to 13 as its own 0 to 3, and an end at 40 is cut to 13.
    const std::vector<RunsCase> cases = {
        {"inside, no ranges", 0, {4, 7}, {}, {{0, 4, false, false}, {4, 7, true, false}, {7, 13, false, false}}},
        {"across a bold range",
         0,
         {2, 6},
         {{4, 7, bold}},
         {{0, 2, false, false}, {2, 4, true, false}, {4, 6, true, true}, {6, 7, false, true}, {7, 13, false, false}}},
        {"from before the block into it", 10, {0, 13}, {}, {{0, 3, true, false}, {3, 13, false, false}}},
        {"from the block to past its end", 0, {8, 40}, {}, {{0, 8, false, false}, {8, 13, true, false}}},
    };
    for (const RunsCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionState state;
        select(state, c.selection.start, c.selection.end);
        SelectionPass pass = begin_selection_pass(state, highlight);
        // Places the block as if earlier blocks had used up the offsets before it; it has to be
        // set before selection_runs reads it.
        pass.running_offset = c.block_start_offset;
        const auto [start, ranges] = selection_runs(pass, text, c.given);
        EXPECT_EQ(start, c.block_start_offset);
        EXPECT_EQ(pass.running_offset, c.block_start_offset + text.size() + 1);
        ASSERT_EQ(ranges.size(), c.expected.size());
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const auto [s, e, lit, is_bold] = c.expected[i];
            EXPECT_EQ(ranges[i].start, s) << i;
            EXPECT_EQ(ranges[i].end, e) << i;
            EXPECT_EQ(ranges[i].style.background == highlight, lit) << i;
            EXPECT_EQ(ranges[i].style.font_weight == 700, is_bold) << i;
        }
    }
}

// The block covers 10 to 18, so the three selections are an empty one, one wholly after it and one
// wholly before it. The given range comes back alone and unhighlighted: the gaps around it are not
// filled in, unlike when a selection cuts the block.
TEST(SelectionRuns, LeavesTheRangesAloneWithoutASelectionInTheBlock) {
    qui::TextStyle link;
    link.underline = true;
    const std::vector<StyledRange> given = {{2, 5, link}};
    SelectionState state;
    for (const OffsetRange selection : {OffsetRange{3, 3}, OffsetRange{20, 30}, OffsetRange{1, 2}}) {
        select(state, selection.start, selection.end);
        SelectionPass pass = begin_selection_pass(state, qui::white());
        pass.running_offset = 10;
        const auto [start, ranges] = selection_runs(pass, "abcdefgh", given);
        EXPECT_EQ(start, 10u);
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].start, 2u);
        EXPECT_FALSE(ranges[0].style.background);
    }
}

// Both ends round down: 2 lies inside é and becomes 1, 5 lies inside € and becomes 3. The
// highlight therefore covers é and leaves € out, and no range splits a character.
TEST(SelectionRuns, SelectionEdgesInsideACharacterMoveBackToItsStart) {
    SelectionState state;
    select(state, 2, 5);  // "aé€b": é is bytes 1-2, € is bytes 3-5
    SelectionPass pass = begin_selection_pass(state, qui::white());
    // The literal is broken before "b" because a hex escape takes in every hex digit that follows,
    // and b is one.
    const auto [start, ranges] = selection_runs(pass, "a\xC3\xA9\xE2\x82\xAC" "b", {});
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[1].start, 1u);
    EXPECT_EQ(ranges[1].end, 3u);
}

// The bold range spans bytes 1 to 7, which hold é (one unit) and the emoji (a surrogate pair, two
// units), hence a length of 3. The unstyled "h" before it gets a run of its own.
TEST(TextRuns, LengthsAreUtf16UnitsAndGapsAreFilled) {
    qui::TextStyle bold;
    bold.font_weight = 700;
    const std::string text = "h\xC3\xA9" "\xF0\x9F\x98\x80" "x";  // h é 😀 x: 1+2+4+1 bytes, 1+1+2+1 units
    const auto runs = text_runs(text, {{1, 7, bold}});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].length, 1);
    EXPECT_FALSE(runs[0].style.font_weight);
    EXPECT_EQ(runs[1].length, 3);
    EXPECT_EQ(runs[1].style.font_weight, 700);
}

// The emoji fills bytes 1 to 4 and UTF-16 units 1 and 2. The two index conversions differ when the
// index falls between those units: one goes back to byte 1, the other on to byte 5. Indices past
// the end give the text size, and a negative one gives 0.
TEST(Utf8Offsets, Utf16IndicesMapToCharacterStarts) {
    const std::string text = "a\xF0\x9F\x98\x80" "b";  // a 😀 b
    EXPECT_EQ(utf16_length(text, text.size()), 4);
    EXPECT_EQ(utf8_offset_of_utf16(text, 1), 1u);
    EXPECT_EQ(utf8_offset_of_utf16(text, 2), 1u);  // inside the surrogate pair
    EXPECT_EQ(utf8_offset_of_utf16(text, 3), 5u);
    EXPECT_EQ(utf8_offset_of_utf16(text, 9), text.size());
    EXPECT_EQ(utf8_offset_after_utf16(text, 1), 1u);
    EXPECT_EQ(utf8_offset_after_utf16(text, 2), 5u);  // inside the pair: its end
    EXPECT_EQ(utf8_offset_after_utf16(text, 3), 5u);
    EXPECT_EQ(utf8_offset_after_utf16(text, -1), 0u);
    EXPECT_EQ(utf8_offset_after_utf16(text, 9), text.size());
    EXPECT_EQ(floor_char_boundary(text, 3), 1u);
    EXPECT_EQ(previous_char_start(text, 5), 1u);
    // Counted on from offset to offset, as the links of a long text are.
    Utf16Counter counter(text);
    // Lengths are totals from the start of the text, not from the previous call: up to byte 5
    // there are 1 + 2 = 3 units. Asking again for the same offset repeats the answer, and an
    // offset past the end counts the whole text.
    EXPECT_EQ(counter.length_to(1), 1);
    EXPECT_EQ(counter.length_to(5), 3);
    EXPECT_EQ(counter.length_to(5), 3);
    EXPECT_EQ(counter.length_to(99), 4);
    // A stray continuation byte is a character of its own.
    const std::string broken = "a\x80" "b";
    EXPECT_EQ(floor_char_boundary(broken, 1), 1u);
    EXPECT_EQ(floor_char_boundary(broken, 2), 2u);
    EXPECT_EQ(utf16_length(broken, 3), 3);
}

// The selection holds anchor and head in that order, so its first number may be the larger one.
struct CopyCase {
    const char* name;
    std::vector<ModelBlockSpec> blocks;
    OffsetRange selection;
    std::string expected;
};

TEST(SelectedText, JoinsBlocksAsTheyStart) {
    // "first block" covers 0 to 11 and the second block starts at 12, so 6 to 18 takes "block" and
    // "second". The later block's flag picks the separator: in "a b\nc" the space belongs to b. A
    // selection ending at 6, where the second block starts, adds neither text nor line break, and
    // an empty block in between leaves no blank line. No-break spaces are copied as plain ones.
    const std::vector<CopyCase> cases = {
        {"middle to middle, new line", {{"first block"}, {"second block"}}, {6, 18}, "block\nsecond"},
        {"middle to middle, same line", {{"first block"}, {"second block", false}}, {6, 18}, "block second"},
        {"head before anchor", {{"first block"}, {"second block"}}, {18, 6}, "block\nsecond"},
        {"ends in the gap after a block", {{"first"}, {"second"}}, {2, 6}, "rst"},
        {"skips a block it only touches", {{"first"}, {""}, {"third"}}, {0, 10}, "first\nthi"},
        {"three blocks", {{"a"}, {"b", false}, {"c"}}, {0, 6}, "a b\nc"},
        {"no-break spaces", {{"1\xC2\xA0" "000\xC2\xA0" "EUR"}}, {0, 11}, "1 000 EUR"},
        {"empty selection", {{"first"}}, {3, 3}, ""},
        {"ends inside a character", {{"caf\xC3\xA9"}}, {0, 4}, "caf"},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionState state;
        set_blocks(state, c.blocks);
        select(state, c.selection.start, c.selection.end);
        EXPECT_EQ(selected_text(state), c.expected);
    }
}

struct WordCase {
    const char* name;
    std::string text;
    std::size_t offset;
    OffsetRange expected;
};

TEST(WordRangeAt, WordsPunctuationAndBlanks) {
    // On a blank the result depends on what precedes it: after a word the range is empty, after
    // punctuation it is that punctuation. At the end of the text the last word is taken. The
    // accented word ends at 9 because à takes bytes 7 and 8.
    const std::vector<WordCase> cases = {
        {"token of letters, digits and underscores", "see foo_bar42 now", 6, {4, 13}},
        {"first of two exclamation marks", "wow!! yes", 3, {3, 5}},
        {"blank between words", "one two", 3, {3, 3}},
        {"blank after punctuation", "hi! there", 3, {2, 3}},
        {"at the end of the text", "last word", 9, {5, 9}},
        {"accented letters", "la citt\xC3\xA0 bella", 4, {3, 9}},
        {"letter next to punctuation", "a.b", 0, {0, 1}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionState state;
        set_blocks(state, {{c.text}});
        EXPECT_EQ(word_range_at(state, c.offset), c.expected);
    }
}

// An offset that no block covers gives an empty range at that same offset, whether there are no
// blocks or it lies beyond the last. In the second block, which starts at 4, "fg" sits at 3 to 5
// and is reported as 7 to 9.
TEST(WordRangeAt, OffsetsOutsideBlocksAndInLaterBlocks) {
    SelectionState state;
    EXPECT_EQ(word_range_at(state, 4), (OffsetRange{4, 4}));
    set_blocks(state, {{"abc"}, {"de fg"}});
    EXPECT_EQ(word_range_at(state, 7), (OffsetRange{7, 9}));  // "fg" in the second block
    EXPECT_EQ(word_range_at(state, 40), (OffsetRange{40, 40}));
}

// The blocks cover 0 to 10 and 11 to 16. A double press selects the word and a triple press the
// whole block, both without starting a drag; five presses act like three. A single press starts a
// drag, and shift keeps the old anchor if there is a selection to extend.
TEST(PressAt, ClickCountsAndShift) {
    SelectionState state;
    set_blocks(state, {{"alpha beta"}, {"gamma"}});

    press_at(state, 7, 2, false);
    EXPECT_EQ(state.selection(), (OffsetRange{6, 10}));
    EXPECT_FALSE(state.dragging);

    press_at(state, 13, 3, false);
    EXPECT_EQ(state.selection(), (OffsetRange{11, 16}));
    EXPECT_FALSE(state.dragging);
    press_at(state, 13, 5, false);
    EXPECT_EQ(state.selection(), (OffsetRange{11, 16}));

    select(state, 2, 4);
    press_at(state, 13, 1, true);  // extends from the anchor
    EXPECT_EQ(state.anchor, 2u);
    EXPECT_EQ(state.head, 13u);
    EXPECT_TRUE(state.dragging);

    select(state, 5, 5);
    press_at(state, 8, 1, true);  // no selection: a plain click
    EXPECT_EQ(state.anchor, 8u);
    EXPECT_EQ(state.head, 8u);

    select(state, 2, 9);
    press_at(state, 3, 1, false);
    EXPECT_FALSE(state.has_selection());
    EXPECT_TRUE(state.dragging);
    // The result tells whether the head moved, so repeating the same offset returns false. Once
    // dragging is off, the call returns false even for a new offset.
    EXPECT_TRUE(drag_to(state, 12));
    EXPECT_FALSE(drag_to(state, 12));
    EXPECT_EQ(state.selection(), (OffsetRange{3, 12}));
    state.dragging = false;
    EXPECT_FALSE(drag_to(state, 1));
}

TEST(PressAt, TripleClickOutsideEveryBlockLeavesACaret) {
    SelectionState state;
    press_at(state, 4, 3, false);
    EXPECT_EQ(state.anchor, 4u);
    EXPECT_EQ(state.head, 4u);
}

// Without blocks the old selection of 3 to 5 is reset to an empty one at 0 rather than kept. With
// "one" and "two" the end is 3 + 1 + 3 = 7, and the gap becomes the copied line break.
TEST(SelectAll, CoversEveryBlockOrNothing) {
    SelectionState state;
    select(state, 3, 5);
    select_all(state);
    EXPECT_EQ(state.selection(), (OffsetRange{0, 0}));
    set_blocks(state, {{"one"}, {"two"}});
    select_all(state);
    EXPECT_EQ(state.selection(), (OffsetRange{0, 7}));
    EXPECT_EQ(selected_text(state), "one\ntwo");
}

TEST(ShortcutLabel, ShowsModifiersTheWindowsWay) {
    EXPECT_EQ(shortcut_label("cmd-c"), "CTRL+C");
    EXPECT_EQ(shortcut_label("cmd-shift-r"), "CTRL+SHIFT+R");
    EXPECT_EQ(shortcut_label("alt-f4"), "ALT+F4");
}

}  // namespace
}  // namespace quillery
