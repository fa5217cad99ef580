// Pointer handling of a TextInput: placing the caret, dragging a selection,
// selecting words by double click, and opening the context menu.
#pragma once

#include "input/text_input.h"
#include "qui/events.h"

#include <chrono>

namespace qui {
class Window;
}

namespace quillery {

// A press at the same place within this time after the last one selects the word again.
inline constexpr std::chrono::nanoseconds kRepeatClickWindow{349'999'999};

// Left button down on the input.
void text_input_pointer_down(TextInput& input, const qui::MouseDownEvent& event, qui::Window& window);
// The pointer moved anywhere in the window; extends a drag in progress.
void text_input_pointer_move(TextInput& input, QPointF position);
// The left button was released, over the input or elsewhere.
void text_input_pointer_up(TextInput& input);
// Right button down on the input: opens the context menu at the pointer.
void text_input_context_press(TextInput& input, const qui::MouseDownEvent& event, qui::Window& window);

// Selects the word that holds the character at `offset`.
void select_word_at(TextInput& input, std::size_t offset);

}  // namespace quillery
