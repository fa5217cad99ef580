// The platform's character picker (emoji and symbols), opened for the focused
// text input.
#pragma once

namespace quillery {

// Returns whether the platform has a picker and was asked to show it.
bool show_character_palette();

}  // namespace quillery
