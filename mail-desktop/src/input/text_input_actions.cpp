/*
 * Ties keystrokes to action names and action names to TextInput methods. Binding stores only a
 * name in the keymap, under the "TextInput" context; kActions turns such a name into a call on the
 * input it is given. Both tables are compile-time constants, so nothing here changes at run time
 * except the keymap passed in.
 */
#include "input/text_input_actions.h"

#include "input/text_input.h"
#include "qui/app.h"
#include "qui/keymap.h"

#include <array>
#include <string>
#include <utility>

namespace quillery {

namespace {

using namespace text_input;

// The method is a template argument, so each instantiation is a separate plain function. Its
// address fits TextInputAction::run without captured state, which lets the table be constexpr.
template <void (TextInput::*Method)()>
void call(TextInput& input) {
    (input.*Method)();
}

// toggle_format takes an argument, so call<> cannot wrap it; here the mark kind is fixed at
// compile time instead.
template <MarkKind Kind>
void toggle(TextInput& input) {
    input.toggle_format(Kind);
}

// The trailing true sets rich_only. DeleteToLineStart, Submit and ShowCharacterPalette have an
// entry here but no keystroke in kBindings, so they run only when invoked by name or through this
// table.
constexpr std::array kActions{
    TextInputAction{Backspace, call<&TextInput::backspace>},
    TextInputAction{Delete, call<&TextInput::delete_forward>},
    TextInputAction{DeleteWordLeft, call<&TextInput::delete_word_left>},
    TextInputAction{DeleteToLineStart, call<&TextInput::delete_to_line_start>},
    TextInputAction{Left, call<&TextInput::left>},
    TextInputAction{Right, call<&TextInput::right>},
    TextInputAction{Home, call<&TextInput::home>},
    TextInputAction{End, call<&TextInput::end>},
    TextInputAction{WordLeft, call<&TextInput::word_left>},
    TextInputAction{WordRight, call<&TextInput::word_right>},
    TextInputAction{DocStart, call<&TextInput::doc_start>},
    TextInputAction{DocEnd, call<&TextInput::doc_end>},
    TextInputAction{Up, call<&TextInput::up>},
    TextInputAction{Down, call<&TextInput::down>},
    TextInputAction{SelectLeft, call<&TextInput::select_left>},
    TextInputAction{SelectRight, call<&TextInput::select_right>},
    TextInputAction{SelectHome, call<&TextInput::select_home>},
    TextInputAction{SelectEnd, call<&TextInput::select_end>},
    TextInputAction{SelectWordLeft, call<&TextInput::select_word_left>},
    TextInputAction{SelectWordRight, call<&TextInput::select_word_right>},
    TextInputAction{SelectAll, call<&TextInput::select_all>},
    TextInputAction{Newline, call<&TextInput::newline>},
    TextInputAction{Submit, call<&TextInput::submit>},
    TextInputAction{Escape, call<&TextInput::escape>},
    TextInputAction{Undo, call<&TextInput::undo>},
    TextInputAction{Redo, call<&TextInput::redo>},
    TextInputAction{Copy, call<&TextInput::copy>},
    TextInputAction{Cut, call<&TextInput::cut>},
    TextInputAction{Paste, call<&TextInput::paste>},
    TextInputAction{ShowCharacterPalette, call<&TextInput::show_character_palette>},
    TextInputAction{ToggleBold, toggle<MarkKind::Bold>, true},
    TextInputAction{ToggleItalic, toggle<MarkKind::Italic>, true},
    TextInputAction{ToggleUnderline, toggle<MarkKind::Underline>, true},
    TextInputAction{ToggleStrikethrough, toggle<MarkKind::Strike>, true},
};

// Installed in this order; later bindings of a keystroke win, so the order is kept.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kBindings{{
    {"up", Up},
    {"down", Down},
    {"enter", Newline},
    {"escape", Escape},
    {"backspace", Backspace},
    {"shift-backspace", Backspace},
    {"delete", Delete},
    {"left", Left},
    {"right", Right},
    {"shift-left", SelectLeft},
    {"shift-right", SelectRight},
    {"home", Home},
    {"end", End},
    {"shift-home", SelectHome},
    {"shift-end", SelectEnd},
    {"ctrl-left", WordLeft},
    {"ctrl-right", WordRight},
    {"ctrl-shift-left", SelectWordLeft},
    {"ctrl-shift-right", SelectWordRight},
    {"ctrl-home", DocStart},
    {"ctrl-end", DocEnd},
    {"ctrl-backspace", DeleteWordLeft},
    {"ctrl-a", SelectAll},
    {"ctrl-v", Paste},
    {"shift-insert", Paste},
    {"ctrl-c", Copy},
    {"ctrl-x", Cut},
    {"ctrl-z", Undo},
    {"ctrl-y", Redo},
    {"ctrl-shift-z", Redo},
    {"ctrl-b", ToggleBold},
    {"ctrl-i", ToggleItalic},
    {"ctrl-u", ToggleUnderline},
    {"ctrl-shift-x", ToggleStrikethrough},
}};

}  // namespace

// The span views a constant with static storage, so callers may keep it and the name views inside
// it.
std::span<const TextInputAction> text_input_actions() { return kActions; }

// Searches linearly for an exact match of the full name, prefix included: "text_input::Undo" is
// found, "Undo" is not. The rich_only flag is not consulted here.
bool run_text_input_action(TextInput& input, std::string_view name) {
    for (const TextInputAction& action : kActions) {
        // True means that the action was run, not that it changed the input.
        if (action.name != name) continue;
        action.run(input);
        return true;
    }
    // An unknown name leaves the input untouched.
    return false;
}

// Binds in table order, which decides between bindings of the same keystroke. The result of each
// bind is discarded, so the caller learns nothing about single entries.
void bind_text_input_keys(qui::Keymap& keymap) {
    for (const auto& [keystroke, action] : kBindings)
        (void)keymap.bind(std::string(keystroke), std::string(action), "TextInput");
}

// Goes through the application singleton; the overload above works on a keymap without it.
void bind_text_input_keys() { bind_text_input_keys(qui::App::get().keymap()); }

}  // namespace quillery
