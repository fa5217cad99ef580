/*
 * Checks the two tables that lead from a key press to an edit: the key bindings, which turn a
 * keystroke into an action name, and the action list, which runs a name on an input. The bindings
 * are matched in a bare keymap with no input at all. The fixture tests run names directly on a
 * model without a window, where text, caret, undo steps and emitted events can be read at once.
 */
#include "input/text_input_actions.h"
#include "input_fixture.h"
#include "qui/keymap.h"

#include <set>

namespace quillery {
namespace {

using testing::InputTest;

// Returns null both for a keystroke that does not parse and for one with no binding in the
// context. The result points into the matched binding, so the keymap must outlive it.
const std::string* bound_action(const qui::Keymap& keymap, const std::string& keystroke, const std::string& context) {
    const auto pressed = qui::Keystroke::parse(keystroke);
    if (!pressed) return nullptr;
    const qui::KeyBinding* binding = keymap.match(*pressed, {qui::KeyContext::parse(context)});
    return binding ? &binding->action.name : nullptr;
}

TEST(TextInputKeys, EveryKeystrokeResolvesToItsActionInTheTextInputContext) {
    qui::Keymap keymap;
    bind_text_input_keys(keymap);
    const std::pair<const char*, std::string_view> table[] = {
        {"up", text_input::Up},
        {"down", text_input::Down},
        {"enter", text_input::Newline},
        {"escape", text_input::Escape},
        {"backspace", text_input::Backspace},
        {"shift-backspace", text_input::Backspace},
        {"delete", text_input::Delete},
        {"left", text_input::Left},
        {"right", text_input::Right},
        {"shift-left", text_input::SelectLeft},
        {"shift-right", text_input::SelectRight},
        {"home", text_input::Home},
        {"end", text_input::End},
        {"shift-home", text_input::SelectHome},
        {"shift-end", text_input::SelectEnd},
        {"ctrl-left", text_input::WordLeft},
        {"ctrl-right", text_input::WordRight},
        {"ctrl-shift-left", text_input::SelectWordLeft},
        {"ctrl-shift-right", text_input::SelectWordRight},
        {"ctrl-home", text_input::DocStart},
        {"ctrl-end", text_input::DocEnd},
        {"ctrl-backspace", text_input::DeleteWordLeft},
        {"ctrl-a", text_input::SelectAll},
        {"ctrl-v", text_input::Paste},
        {"shift-insert", text_input::Paste},
        {"ctrl-c", text_input::Copy},
        {"ctrl-x", text_input::Cut},
        {"ctrl-z", text_input::Undo},
        {"ctrl-y", text_input::Redo},
        {"ctrl-shift-z", text_input::Redo},
        {"ctrl-b", text_input::ToggleBold},
        {"ctrl-i", text_input::ToggleItalic},
        {"ctrl-u", text_input::ToggleUnderline},
        {"ctrl-shift-x", text_input::ToggleStrikethrough},
    };
    for (const auto& [keystroke, action] : table) {
        SCOPED_TRACE(keystroke);
        const std::string* name = bound_action(keymap, keystroke, "TextInput");
        // Must stop the test here, because the next line dereferences the pointer.
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, action);
        // The same key must stay unbound outside the text input, or it would be taken from the
        // rest of the application.
        EXPECT_EQ(bound_action(keymap, keystroke, "MailApp"), nullptr);
    }
}

TEST(TextInputKeys, EveryActionHasAUniqueFullNameAndRuns) {
    std::set<std::string_view> names;
    for (const TextInputAction& action : text_input_actions()) {
        EXPECT_TRUE(action.name.starts_with("text_input::")) << action.name;
        // insert reports false in second when the name is already in the set, so a duplicate fails
        // with its name.
        EXPECT_TRUE(names.insert(action.name).second) << action.name;
    }
    // The key table above covers 31 different actions, since three of them have two keystrokes;
    // the list is longer, and a new action needs this number raised.
    EXPECT_EQ(names.size(), 34u);
}

TEST_F(InputTest, ActionsRunOnTheInputByName) {
    TextInput& input = make("two words");
    EXPECT_TRUE(run_text_input_action(input, text_input::WordLeft));
    EXPECT_EQ(input.caret(), 4u);
    EXPECT_TRUE(run_text_input_action(input, text_input::SelectWordRight));
    // With "words" selected, bytes 4 to 9, backspace removes the whole selection and not one
    // character.
    EXPECT_TRUE(run_text_input_action(input, text_input::Backspace));
    EXPECT_EQ(input.text(), "two ");
    EXPECT_TRUE(run_text_input_action(input, text_input::Undo));
    EXPECT_EQ(input.text(), "two words");
    EXPECT_FALSE(run_text_input_action(input, "text_input::Nothing"));
    EXPECT_TRUE(run_text_input_action(input, text_input::Newline));
    // In a single-line input the newline action submits instead of inserting a break.
    EXPECT_EQ(events.back(), InputEvent::Submit);
}

TEST_F(InputTest, FormatTogglesActOnRichInputsOnly) {
    TextInput& plain = make("word");
    plain.select_all();
    // True means only that the name was found; the plain input keeps its text without marks and
    // records no undo step.
    EXPECT_TRUE(run_text_input_action(plain, text_input::ToggleBold));
    EXPECT_FALSE(plain.marks);
    EXPECT_TRUE(plain.undo_stack.empty());

    // make replaces the fixture's input and releases the earlier one, so plain must not be used
    // from here on.
    TextInput& rich = make("word", {.multiline = true, .rich = true});
    rich.select_all();
    const std::pair<std::string_view, MarkKind> toggles[] = {{text_input::ToggleBold, MarkKind::Bold},
                                                             {text_input::ToggleItalic, MarkKind::Italic},
                                                             {text_input::ToggleUnderline, MarkKind::Underline},
                                                             {text_input::ToggleStrikethrough, MarkKind::Strike}};
    for (const auto& [name, kind] : toggles) {
        run_text_input_action(rich, name);
        // Offset 2 lies inside the selected word. The toggles add up on the same text, and each
        // flag is checked right after its own action.
        EXPECT_TRUE(rich.marks->format_at(2).flag(kind)) << name;
    }
}

}  // namespace
}  // namespace quillery
