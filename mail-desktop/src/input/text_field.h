// The framed box around a text entry. The frame reads the input's focus in
// the window being rendered at every render (accent border and ring while focused) and keeps nothing.
#pragma once

#include "input/text_input.h"
#include "qui/div.h"

#include <optional>

namespace quillery {

using TextInputHandle = qui::Entity<TextInput>;

// The frame alone, for the caller's children: full width, 36 px high at least
// or exactly `fixed_height`.
qui::Div text_field(qui::Window& window, const TextInputHandle& input, std::optional<double> fixed_height = std::nullopt);

// The frame holding the input, stretched over the free width.
qui::Div input_box(qui::Window& window, const TextInputHandle& input, std::optional<double> fixed_height = std::nullopt);

// The input's element in a container that takes the free width and may
// shrink below the text's width.
qui::Div stretching_input(qui::Window& window, const TextInputHandle& input);

}  // namespace quillery
