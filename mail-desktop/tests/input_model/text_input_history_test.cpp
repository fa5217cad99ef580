/*
 * Checks which edits share an undo step, how undo and redo restore text and selection, and when
 * the history is emptied or not kept at all. Typing goes through the fixture's type(), whose
 * optional gap sets the time between edits, so grouping is tested against a controlled clock and
 * not real time. The tests read undo_stack, redo_stack and last_edit_at directly, since a wrong
 * grouping may not show in the text alone.
 */
#include "input_fixture.h"

namespace quillery {
namespace {

using std::chrono::milliseconds;
using testing::InputTest;

// The blank opens the second step and the letters after it join, so the steps are "ab" and " cd".
// The third undo finds an empty stack and changes nothing.
TEST_F(InputTest, QuickTypingJoinsOneStepAndBlanksStartANewOne) {
    TextInput& input = make();
    type(input, "ab cd");
    EXPECT_EQ(input.undo_stack.size(), 2u);
    input.undo();
    EXPECT_EQ(input.text(), "ab");
    input.undo();
    EXPECT_EQ(input.text(), "");
    input.undo();
    EXPECT_EQ(input.text(), "");
}

// A pause joins while it is shorter than 800 ms, so the limit itself already splits. A negative
// pause is also below the limit, which keeps a clock set back from breaking up a word.
TEST_F(InputTest, UndoGroupingFollowsTheWindowOfTheClock) {
    struct Case {
        const char* name;
        milliseconds gap;
        std::size_t steps;
    } cases[] = {
        {"799 ms apart join", milliseconds(799), 1},
        {"800 ms apart split", milliseconds(800), 2},
        {"a clock that went back joins", milliseconds(-5000), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextInput& input = make();
        type(input, "x", c.gap);
        type(input, "y");
        EXPECT_EQ(input.undo_stack.size(), c.steps);
    }
}

TEST_F(InputTest, PastesCutsAndMultiCharacterInsertionsAreStepsOfTheirOwn) {
    TextInput& input = make();
    type(input, "a");
    input.replace_text(std::nullopt, "bc");  // more than one character
    EXPECT_EQ(input.undo_stack.size(), 2u);
    qui::write_clipboard({"z", std::nullopt});
    input.paste();
    // Two equal pastes right after each other stay apart: "a", "bc", "z" and "z" make four steps.
    input.paste();
    EXPECT_EQ(input.undo_stack.size(), 4u);
    input.select_range(0, 1);
    input.cut();
    EXPECT_EQ(input.text(), "bczz");
    EXPECT_EQ(input.undo_stack.size(), 5u);
    type(input, "q");  // typed right after, it joins the cut's step
    EXPECT_EQ(input.undo_stack.size(), 5u);
}

TEST_F(InputTest, UndoKeepsTheNewest200Steps) {
    TextInput& input = make();
    // Blanks give a step each, so 201 of them overflow the limit of 200 by one. The oldest step is
    // dropped, which is why one blank survives 200 undos.
    for (int i = 0; i < 201; ++i) type(input, " ");
    EXPECT_EQ(input.undo_stack.size(), 200u);
    for (int i = 0; i < 200; ++i) input.undo();
    EXPECT_EQ(input.text(), " ");
    input.undo();
    EXPECT_EQ(input.text(), " ");
    EXPECT_EQ(input.redo_stack.size(), 200u);
}

TEST_F(InputTest, RedoRestoresAndAnEditEmptiesIt) {
    TextInput& input = make();
    type(input, "one two");
    input.undo();
    EXPECT_EQ(input.text(), "one");
    input.redo();
    EXPECT_EQ(input.text(), "one two");
    EXPECT_EQ(input.caret(), 7u);
    input.undo();
    // A new edit after an undo makes the undone text unreachable, so the redo below has nothing to
    // restore.
    type(input, "!");
    EXPECT_TRUE(input.redo_stack.empty());
    input.redo();
    EXPECT_EQ(input.text(), "one!");
}

TEST_F(InputTest, RestoringEndsTheGroupAndClampsTheSelection) {
    TextInput& input = make();
    type(input, "ab");
    input.undo();
    // With the time of the last edit cleared, the next character opens a new step instead of
    // joining the one just undone. One undo then removes "c" and "d" together.
    EXPECT_FALSE(input.last_edit_at);
    type(input, "c");
    type(input, "d");
    EXPECT_EQ(input.text(), "cd");
    input.undo();
    EXPECT_EQ(input.text(), "");
    EXPECT_EQ(input.selected_range, (ByteRange{0, 0}));

    TextInput& reversed = make("hello");
    reversed.select_range(1, 4);
    reversed.replace_text(std::nullopt, "i");
    reversed.undo();
    EXPECT_EQ(reversed.text(), "hello");
    // The snapshot holds the selection too, so undo selects the replaced "ell" again.
    EXPECT_EQ(reversed.selected_range, (ByteRange{1, 4}));
}

TEST_F(InputTest, UndoAndRedoEmitChanged) {
    TextInput& input = make();
    type(input, "a");
    events.clear();
    input.undo();
    input.redo();
    EXPECT_EQ(events, (std::vector{InputEvent::Changed, InputEvent::Changed}));
}

TEST_F(InputTest, SetInputTextEmptiesTheHistory) {
    TextInput& input = make();
    type(input, "draft text");
    input.undo();
    input.set_input_text("fresh");
    EXPECT_TRUE(input.undo_stack.empty());
    EXPECT_TRUE(input.redo_stack.empty());
    input.undo();
    EXPECT_EQ(input.text(), "fresh");
    type(input, "!");  // typed right after: still a step that can be undone
    input.undo();
    EXPECT_EQ(input.text(), "fresh");
}

// An undo snapshot would hold earlier states of the masked text, so none may be taken and undo
// does nothing.
TEST_F(InputTest, MaskedInputKeepsNoHistory) {
    TextInput& input = make({.masked = true});
    type(input, "secret pw");
    input.backspace();
    EXPECT_EQ(input.text(), "secret p");
    EXPECT_TRUE(input.undo_stack.empty());
    EXPECT_TRUE(input.redo_stack.empty());
    EXPECT_FALSE(input.last_edit_at);
    input.undo();
    EXPECT_EQ(input.text(), "secret p");
}

TEST_F(InputTest, MaskedInputOverwritesTheTextItReplaces) {
    const std::string password = "correct horse battery";
    // Both outlive the loop turns, since the deleter writes to them through references; released
    // is reset for each turn.
    std::string bytes_at_release;
    bool released = false;
    // The unmasked turn is the control: it shows that the deleter would see the password if
    // nothing had overwritten it.
    for (const bool masked : {true, false}) {
        SCOPED_TRACE(masked);
        released = false;
        TextInput& input = make({.masked = masked});
        // The deleter looks at the buffer as the input lets go of it.
        input.set_input_text(std::shared_ptr<const std::string>(new std::string(password), [&](const std::string* s) {
            bytes_at_release.assign(s->data(), password.size());
            released = true;
            delete s;
        }));
        input.word_left();  // boundaries made from the text must not keep it alive
        input.set_input_text("");
        // Fails if anything still shares the old buffer, as the deleter runs when the last
        // reference goes.
        ASSERT_TRUE(released);
        EXPECT_EQ(bytes_at_release == password, !masked);
    }
}

TEST_F(InputTest, CompositionRecordsOnlyItsCommit) {
    TextInput& input = make("ab");
    type(input, "x");
    // Goes past the 800 ms limit so that the commit, a single character, cannot join the step of
    // the "x".
    now += std::chrono::milliseconds(1000);
    input.replace_and_mark(input.selected_range, "k");
    input.replace_and_mark(*input.marked_range, "ka");
    EXPECT_EQ(input.text(), "abxka");
    EXPECT_EQ(input.marked_range, (ByteRange{3, 5}));
    // Text under composition is changed in place twice without adding a step.
    EXPECT_EQ(input.undo_stack.size(), 1u);
    input.replace_text(std::nullopt, "\xE3\x81\x8B");  // the commit replaces the marked text
    EXPECT_EQ(input.text(), "abx\xE3\x81\x8B");
    EXPECT_FALSE(input.marked_range);
    input.undo();
    // Undo returns to the state right before the commit, which still contains the composed "ka",
    // and not to "abx".
    EXPECT_EQ(input.text(), "abxka");
    input.undo();
    EXPECT_EQ(input.text(), "ab");
}

TEST_F(InputTest, CompositionKeepsLineBreaksAndAnEmptyTextEndsTheMark) {
    TextInput& input = make("ab");
    // Unlike replace_text, composition keeps a line feed even in this single-line input.
    input.replace_and_mark({1, 1}, "\n");
    EXPECT_EQ(input.text(), "a\nb");
    input.replace_and_mark(*input.marked_range, "");
    EXPECT_EQ(input.text(), "ab");
    EXPECT_FALSE(input.marked_range);
    EXPECT_EQ(input.caret(), 1u);
    input.set_input_read_only(true);
    // Read-only inputs refuse composition as well.
    input.replace_and_mark({0, 0}, "z");
    EXPECT_EQ(input.text(), "ab");
}

}  // namespace
}  // namespace quillery
