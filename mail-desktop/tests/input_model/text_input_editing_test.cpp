/*
 * Covers editing, caret movement, offset conversion and event reporting of TextInput, mostly
 * without a layout. Tests create an input with make(), which leaves the caret at the end of the
 * text, then call commands directly and read back text, selection, undo stack and the events the
 * fixture gathers. Offsets are UTF-8 bytes unless a call takes a qui::TextRange, which counts
 * UTF-16 units. The common rule is that carets, selections and deletions stop at grapheme cluster
 * boundaries, so the strings mix combining marks, joined emoji, flags and right-to-left letters.
 */
#include "input_fixture.h"
#include "qui/input_handler.h"

namespace quillery {
namespace {

using testing::InputTest;

// "é" written as e + U+0301, a ZWJ family, a flag, Hebrew and Arabic letters.
const std::string kCombining = "e\xCC\x81";                                                         // 3 bytes
// Three four-byte emoji held together by two three-byte joiners: 12 + 6 = 18 bytes that must act
// as one cluster.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 18 bytes
// Two regional indicators of four bytes each, shown as one flag.
const std::string kFlag = "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9";                                       // 8 bytes
// These letters take two bytes each, so the word is 8 bytes long and removing one letter moves an
// offset by 2.
const std::string kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";                                     // 4 letters
const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";                                      // 4 letters

// One row of the editing table. Both carets are byte offsets, and edit is a plain function
// pointer, so the table can name the small wrappers below.
struct EditCase {
    const char* name;
    std::string text;
    std::size_t caret;
    void (*edit)(TextInput&);
    std::string expected;
    std::size_t expected_caret;
};

void backspace(TextInput& input) { input.backspace(); }
void delete_forward(TextInput& input) { input.delete_forward(); }
void type_x(TextInput& input) { input.replace_text(std::nullopt, "x"); }
// Typing after the move makes the caret position visible in the text: an x landing inside a
// cluster would split its bytes.
void left_then_type_x(TextInput& input) {
    input.left();
    input.replace_text(std::nullopt, "x");
}

// Deletes and moves must take a whole cluster at a time. With "a" plus the family the caret starts
// at 1 + 18 = 19 and one backspace brings it to 1. Two flags in a row are four regional
// indicators, which have to be paired as 8 + 8 bytes, so backspace from 16 stops at 8.
TEST_F(InputTest, EditsKeepWholeGraphemeClusters) {
    const EditCase cases[] = {
        {"backspace after combining mark", "a" + kCombining, 4, backspace, "a", 1},
        {"delete before combining mark", kCombining + "b", 0, delete_forward, "b", 0},
        {"backspace after ZWJ family", "a" + kFamily, 19, backspace, "a", 1},
        {"delete before ZWJ family", kFamily + "b", 0, delete_forward, "b", 0},
        {"backspace after flag", kFlag + kFlag, 16, backspace, kFlag, 8},
        {"backspace in Hebrew", kShalom, 8, backspace, kShalom.substr(0, 6), 6},
        {"delete in Arabic", kSalam, 2, delete_forward, "\xD8\xB3\xD8\xA7\xD9\x85", 2},
        {"left over family then type", "a" + kFamily, 19, left_then_type_x, "ax" + kFamily, 2},
        {"left over combining then type", kCombining, 3, left_then_type_x, "x" + kCombining, 1},
        {"type after RTL text", kShalom, 8, type_x, kShalom + "x", 9},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput& input = make(c.text);
        input.select_range(c.caret, c.caret);
        c.edit(input);
        EXPECT_EQ(input.text(), c.expected);
        // Comparing the whole range also proves that the edit left no selection behind.
        EXPECT_EQ(input.selected_range, (ByteRange{c.expected_caret, c.expected_caret}));
    }
}

TEST_F(InputTest, GraphemeBoundaryQueries) {
    TextInput& input = make("a" + kCombining + kFamily);  // boundaries 0, 1, 4, 22
    EXPECT_EQ(input.next_grapheme_boundary(1), 4u);
    EXPECT_EQ(input.next_grapheme_boundary(22), 22u);
    EXPECT_EQ(input.previous_grapheme_boundary(22), 4u);
    EXPECT_EQ(input.previous_grapheme_boundary(0), 0u);
    // An offset inside a cluster snaps to the nearer edge. In the cluster from 1 to 4, offset 2
    // goes down and 3 goes up. In the family from 4 to 22, offset 13 is 9 bytes from both edges
    // and goes down, while 14 goes up. Offsets past the end clamp to the text length.
    EXPECT_EQ(input.grapheme_boundary(2), 1u);
    EXPECT_EQ(input.grapheme_boundary(3), 4u);
    EXPECT_EQ(input.grapheme_boundary(13), 4u);  // a tie goes to the lower one
    EXPECT_EQ(input.grapheme_boundary(14), 22u);
    EXPECT_EQ(input.grapheme_boundary(99), 22u);

    TextInput& accented = make("\xC3\xA9");  // one two-byte character: halfway snaps down
    EXPECT_EQ(accented.grapheme_boundary(1), 0u);
    EXPECT_EQ(make("").grapheme_boundary(5), 0u);
}

// A left move lands on the start of a word and a right move on the end of one, passing over
// punctuation and blanks between. From 12, just after "world", left gives 7 and right skips "! "
// to end after "42" at 16.
TEST_F(InputTest, WordMovesSkipPunctuationAndSpaces) {
    TextInput& input = make("Hello, world! 42 ok");
    struct Move {
        std::size_t from, word_left, word_right;
    } moves[] = {
        {0, 0, 5}, {5, 0, 12}, {7, 0, 12}, {8, 7, 12}, {12, 7, 16}, {19, 17, 19}, {17, 14, 19},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.from);
        input.move_to(m.from);
        input.word_left();
        EXPECT_EQ(input.caret(), m.word_left);
        // The caret has to be put back, since word_left has just moved it.
        input.move_to(m.from);
        input.word_right();
        EXPECT_EQ(input.caret(), m.word_right);
    }

    TextInput& rtl = make(kShalom + " " + kSalam);
    // The caret starts at the end, so one move reaches the second word, at 8 bytes of Hebrew plus
    // one space.
    rtl.word_left();
    EXPECT_EQ(rtl.caret(), 9u);
    rtl.move_to(0);
    rtl.select_word_right();
    EXPECT_EQ(rtl.selected_range, (ByteRange{0, 8}));

    TextInput& emoji = make(kFamily + " ok");  // an emoji alone is not a word
    emoji.move_to(0);
    emoji.word_right();
    EXPECT_EQ(emoji.caret(), emoji.text().size());
}

TEST_F(InputTest, CaretAndSelectionMoves) {
    TextInput& input = make("abcdef");
    input.select_range(2, 4);
    // A plain arrow on a selection collapses it to the edge on that side and does not step
    // further: 2 to 4 becomes 2 on the left and 4 on the right.
    input.left();
    EXPECT_EQ(input.selected_range, (ByteRange{2, 2}));
    input.select_range(2, 4);
    input.right();
    EXPECT_EQ(input.selected_range, (ByteRange{4, 4}));

    input.select_range(2, 4);
    // Extending moves the caret end and leaves the anchor: the caret goes from 4 to 3 while 2
    // stays fixed.
    input.select_left();
    EXPECT_EQ(input.selected_range, (ByteRange{2, 3}));
    // Here the anchor is 3. Two steps left put the caret at 1, ahead of the anchor, so the range
    // is marked reversed. Three steps right then take it through 2 and 3 to 4, and the range flips
    // to 3 to 4 in normal order.
    input.move_to(3);
    input.select_left();
    input.select_left();
    EXPECT_EQ(input.selected_range, (ByteRange{1, 3}));
    EXPECT_TRUE(input.selection_reversed);
    EXPECT_EQ(input.caret(), 1u);
    input.select_right();
    input.select_right();
    input.select_right();
    EXPECT_EQ(input.selected_range, (ByteRange{3, 4}));
    EXPECT_FALSE(input.selection_reversed);

    input.select_all();
    EXPECT_EQ(input.selected_range, (ByteRange{0, 6}));
    input.home();
    EXPECT_EQ(input.caret(), 0u);
    input.end();
    EXPECT_EQ(input.caret(), 6u);
    input.select_home();
    EXPECT_EQ(input.selected_range, (ByteRange{0, 6}));
    EXPECT_TRUE(events.empty());  // caret moves emit nothing
}

TEST_F(InputTest, LinesOfAMultiLineInput) {
    TextInput& input = make("one\ntwo\nthree", {.multiline = true});
    // Offset 5 lies in "two", which spans 4 to 7, so home and end stop at those edges while the
    // doc moves go to the ends of the whole text.
    input.move_to(5);
    input.home();
    EXPECT_EQ(input.caret(), 4u);
    input.end();
    EXPECT_EQ(input.caret(), 7u);
    input.doc_start();
    EXPECT_EQ(input.caret(), 0u);
    input.doc_end();
    EXPECT_EQ(input.caret(), 13u);
    // The caret sits after "tw", so bytes 4 to 6 go and the "o" behind the caret stays, as does
    // the line break before it.
    input.move_to(6);
    input.delete_to_line_start();
    EXPECT_EQ(input.text(), "one\no\nthree");

    TextInput& single = make("one\ntwo");  // owners may put a line break in; lines are not split
    EXPECT_EQ(single.line_start(5), 0u);
    EXPECT_EQ(single.line_end(1), 7u);
}

TEST_F(InputTest, SelectRangeClampsAndSnapsToClusters) {
    TextInput& input = make("a" + kFamily + "b");  // 20 bytes
    // Offset 3 is inside the family that spans 1 to 19 and snaps back to 1; 500 clamps to the 20
    // bytes of the text.
    input.select_range(3, 500);
    EXPECT_EQ(input.selected_range, (ByteRange{1, 20}));
    // Both ends snap to 1, so the backward range collapses to a caret and must not count as
    // reversed.
    input.select_range(9, 4);
    EXPECT_EQ(input.selected_range, (ByteRange{1, 1}));
    EXPECT_FALSE(input.selection_reversed);
}

TEST_F(InputTest, Utf16Conversions) {
    TextInput& input = make("a\xF0\x9F\x98\x80\xC3\xA9z");  // a, U+1F600, é, z: bytes 0 1 5 7 8
    // The emoji takes two UTF-16 units and the other characters one each, so 8 bytes equal 1 + 2 +
    // 1 + 1 = 5 units.
    EXPECT_EQ(input.offset_to_utf16(0), 0u);
    EXPECT_EQ(input.offset_to_utf16(1), 1u);
    EXPECT_EQ(input.offset_to_utf16(3), 3u);  // inside a character: the whole character counts
    EXPECT_EQ(input.offset_to_utf16(5), 3u);
    EXPECT_EQ(input.offset_to_utf16(8), 5u);
    EXPECT_EQ(input.offset_to_utf16(99), 5u);
    EXPECT_EQ(input.range_from_utf16({1, 2}), (ByteRange{1, 5}));  // a half surrogate pair widens
    EXPECT_EQ(input.range_from_utf16({3, 4}), (ByteRange{5, 7}));
    // Unit 4 is where z starts, at byte 7; the end, past the last unit, clamps to byte 8.
    EXPECT_EQ(input.range_from_utf16({4, 40}), (ByteRange{7, 8}));
    EXPECT_FALSE(input.marked_range_utf16());
    input.select_range(1, 7);
    EXPECT_EQ(input.selected_range_utf16(), (qui::TextRange{1, 4}));
}

TEST_F(InputTest, SingleLineInputTurnsLineBreaksIntoSpaces) {
    TextInput& input = make("");
    // A line feed becomes a space in a single-line input, but a lone carriage return is kept.
    input.replace_text(std::nullopt, "a\nb\rc");
    EXPECT_EQ(input.text(), "a b\rc");
    // Enter on a single-line input submits and leaves the text as it is.
    input.newline();
    EXPECT_EQ(input.text(), "a b\rc");
    EXPECT_EQ(events, (std::vector{InputEvent::Changed, InputEvent::Submit}));

    TextInput& multi = make("ab", {.multiline = true});
    multi.move_to(1);
    multi.newline();
    EXPECT_EQ(multi.text(), "a\nb");
    EXPECT_EQ(multi.caret(), 2u);
}

// The target is chosen in a fixed order: an explicit range wins over marked text, and marked text
// wins over the selection. The first call replaces just the "h" although a mark and a selection
// exist, and it also ends the mark.
TEST_F(InputTest, ReplaceTextTargetsTheGivenRangeThenTheMarkedRangeThenTheSelection) {
    TextInput& input = make("hello world");
    input.select_range(0, 5);
    input.marked_range = ByteRange{6, 11};
    input.replace_text(qui::TextRange{0, 1}, "J");
    EXPECT_EQ(input.text(), "Jello world");
    EXPECT_FALSE(input.marked_range);
    // With no range given, the mark from 6 to 11 is replaced and "world" becomes "there".
    input.marked_range = ByteRange{6, 11};
    input.replace_text(std::nullopt, "there");
    EXPECT_EQ(input.text(), "Jello there");
    input.select_range(0, 5);
    input.replace_text(std::nullopt, "Hi");
    EXPECT_EQ(input.text(), "Hi there");
    EXPECT_EQ(input.selected_range, (ByteRange{2, 2}));
}

// With nothing before the caret, both deletions report BackspaceAtStart and record no undo step.
TEST_F(InputTest, BackspaceAndDeleteAtTheEdges) {
    TextInput& input = make("ab");
    input.move_to(0);
    input.backspace();
    input.delete_word_left();
    EXPECT_EQ(input.text(), "ab");
    EXPECT_TRUE(input.undo_stack.empty());
    EXPECT_EQ(events, (std::vector{InputEvent::BackspaceAtStart, InputEvent::BackspaceAtStart}));

    events.clear();
    // A selection that begins at 0 is an ordinary deletion, so Changed is emitted and not
    // BackspaceAtStart.
    input.select_range(0, 1);
    input.backspace();
    EXPECT_EQ(input.text(), "b");
    EXPECT_EQ(events, std::vector{InputEvent::Changed});

    input.move_to(1);
    input.delete_forward();
    EXPECT_EQ(input.text(), "b");
    // The one step is that of the removed selection; deleting forward at the end of the text adds
    // none.
    EXPECT_EQ(input.undo_stack.size(), 1u);
}

TEST_F(InputTest, DeleteWordLeftRemovesBackToTheWordStart) {
    TextInput& input = make("send the mail, now");
    // Offset 13 is right after "mail", so bytes 9 to 13 are removed and the comma behind the caret
    // stays.
    input.move_to(13);
    input.delete_word_left();
    EXPECT_EQ(input.text(), "send the , now");
    input.doc_end();
    input.delete_word_left();
    EXPECT_EQ(input.text(), "send the , ");
}

TEST_F(InputTest, EventsOfKeysAndOwnerOperations) {
    TextInput& input = make("x");
    input.submit();
    input.escape();
    // In a single-line input, up and down are reported as events and leave the caret where it is.
    input.up();
    input.down();
    EXPECT_EQ(input.caret(), 1u);
    // Text set by the owner also emits Changed and puts the caret at the end.
    input.set_input_text("new");
    EXPECT_EQ(events, (std::vector{InputEvent::Submit, InputEvent::Escape, InputEvent::Up, InputEvent::Down,
                                   InputEvent::Changed}));
    EXPECT_EQ(input.caret(), 3u);

    // A subscriber that edits on Changed sees the finished state first.
    std::string seen;
    auto echo = input.subscribe([&](const InputEvent& event) {
        if (event == InputEvent::Changed) seen = input.text();
    });
    input.replace_text(std::nullopt, "!");
    EXPECT_EQ(seen, "new!");
}

TEST_F(InputTest, ReadOnlyInputRefusesEditsButMovesCopiesAndIsFilledByItsOwner) {
    TextInput& input = make("abc");
    // Typed before the input becomes read-only, so there is a step for the undo further down.
    type(input, "d");
    input.set_input_read_only(true);
    type(input, "e");
    input.backspace();
    input.delete_forward();
    input.delete_word_left();
    input.delete_to_line_start();
    // The refused calls cover keys as well as the newline. Moving the caret to 1 afterwards gives
    // delete_forward a character it could have removed.
    input.newline();
    input.move_to(1);
    input.delete_forward();
    EXPECT_EQ(input.text(), "abcd");
    EXPECT_EQ(input.selected_range, (ByteRange{1, 1}));
    // Undo is still carried out in a read-only input and takes back the typed "d"; the owner may
    // also replace the text.
    input.undo();
    EXPECT_EQ(input.text(), "abc");
    input.set_input_text("owner");
    EXPECT_EQ(input.text(), "owner");
}

}  // namespace
}  // namespace quillery
