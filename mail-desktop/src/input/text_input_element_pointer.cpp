/*
 * Turns pointer events into caret and selection changes on a TextInput. A left press focuses the
 * input, then either selects a word or places the caret and sets is_selecting. Moves extend the
 * selection while that flag is set, and the release clears it.
 */
#include "input/text_input_element_pointer.h"

#include "qui/window.h"

#include <algorithm>

namespace quillery {

namespace {

// Compares the raw index under the pointer, so a quick second press on another character starts a
// new click.
bool repeats_last_click(const TextInput& input, TextInput::Clock::time_point now, std::size_t offset) {
    if (!input.last_click || input.last_click->offset != offset) return false;
    // A clock that went backwards counts as no time passed.
    const auto elapsed = now >= input.last_click->at ? now - input.last_click->at : TextInput::Clock::duration::zero();
    return elapsed <= kRepeatClickWindow;
}

}  // namespace

void select_word_at(TextInput& input, std::size_t offset) {
    // Steps past the character first, so that an offset at a word's start finds that word. In "one
    // two", offset 4 becomes 5 and the search goes back to 4, not to 0.
    const std::size_t start = input.previous_word_start(std::min(input.next_grapheme_boundary(offset), input.text().size()));
    input.select_range(start, input.next_word_end(start));
}

void text_input_pointer_down(TextInput& input, const qui::MouseDownEvent& event, qui::Window& window) {
    input.focus_handle.focus(window);
    const std::size_t index = input.index_for_point(event.position);
    const auto now = input.clock();
    const bool word = event.click_count == 2 || repeats_last_click(input, now, index);
    input.last_click = ClickRecord{now, index};
    // A masked input falls through to plain caret placement, so a double click does not reveal
    // where its words end.
    if (word && !input.masked) {
        select_word_at(input, index);
        return;
    }
    input.is_selecting = true;
    const std::size_t at = input.grapheme_boundary(index);
    if (event.modifiers.shift) input.select_to(at);
    else input.move_to(at);
}

void text_input_pointer_move(TextInput& input, QPointF position) {
    if (!input.is_selecting) return;
    input.select_to(input.grapheme_boundary(input.index_for_point(position)));
}

void text_input_pointer_up(TextInput& input) { input.is_selecting = false; }

void text_input_context_press(TextInput& input, const qui::MouseDownEvent& event, qui::Window& window) {
    input.focus_handle.focus(window);
    input.context_menu_at = event.position;
    window.stop_propagation();
    input.notify();
}

}  // namespace quillery
