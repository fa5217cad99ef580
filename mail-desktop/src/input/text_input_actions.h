// The actions of a focused text input, each registered as "text_input::Name",
// and their keystrokes in the key context "TextInput".
#pragma once

#include <span>
#include <string_view>

namespace qui {
class Keymap;
}

namespace quillery {

class TextInput;

namespace text_input {
inline constexpr std::string_view Backspace = "text_input::Backspace";
inline constexpr std::string_view Delete = "text_input::Delete";
inline constexpr std::string_view DeleteWordLeft = "text_input::DeleteWordLeft";
inline constexpr std::string_view DeleteToLineStart = "text_input::DeleteToLineStart";
inline constexpr std::string_view Left = "text_input::Left";
inline constexpr std::string_view Right = "text_input::Right";
inline constexpr std::string_view Home = "text_input::Home";
inline constexpr std::string_view End = "text_input::End";
inline constexpr std::string_view WordLeft = "text_input::WordLeft";
inline constexpr std::string_view WordRight = "text_input::WordRight";
inline constexpr std::string_view DocStart = "text_input::DocStart";
inline constexpr std::string_view DocEnd = "text_input::DocEnd";
inline constexpr std::string_view Up = "text_input::Up";
inline constexpr std::string_view Down = "text_input::Down";
inline constexpr std::string_view SelectLeft = "text_input::SelectLeft";
inline constexpr std::string_view SelectRight = "text_input::SelectRight";
inline constexpr std::string_view SelectHome = "text_input::SelectHome";
inline constexpr std::string_view SelectEnd = "text_input::SelectEnd";
inline constexpr std::string_view SelectWordLeft = "text_input::SelectWordLeft";
inline constexpr std::string_view SelectWordRight = "text_input::SelectWordRight";
inline constexpr std::string_view SelectAll = "text_input::SelectAll";
inline constexpr std::string_view Newline = "text_input::Newline";
inline constexpr std::string_view Submit = "text_input::Submit";
inline constexpr std::string_view Escape = "text_input::Escape";
inline constexpr std::string_view Undo = "text_input::Undo";
inline constexpr std::string_view Redo = "text_input::Redo";
inline constexpr std::string_view Copy = "text_input::Copy";
inline constexpr std::string_view Cut = "text_input::Cut";
inline constexpr std::string_view Paste = "text_input::Paste";
inline constexpr std::string_view ShowCharacterPalette = "text_input::ShowCharacterPalette";
inline constexpr std::string_view ToggleBold = "text_input::ToggleBold";
inline constexpr std::string_view ToggleItalic = "text_input::ToggleItalic";
inline constexpr std::string_view ToggleUnderline = "text_input::ToggleUnderline";
inline constexpr std::string_view ToggleStrikethrough = "text_input::ToggleStrikethrough";
}  // namespace text_input

// One action and what it does on an input. The element registers a handler
// for each; `rich_only` ones only on rich inputs.
struct TextInputAction {
    std::string_view name;
    void (*run)(TextInput& input);
    bool rich_only = false;
};

// The 34 actions, in the order of the table above.
std::span<const TextInputAction> text_input_actions();

// Runs the named action on the input; false for a name that is not one of them.
bool run_text_input_action(TextInput& input, std::string_view name);

// Adds the 34 keystrokes of the "TextInput" context to a keymap (the
// application's, at start-up).
void bind_text_input_keys(qui::Keymap& keymap);
void bind_text_input_keys();

}  // namespace quillery
