// The command palette: a modal overlay with one input over grouped rows,
// opened by Ctrl+K / Ctrl+F or the top search field, driven by Up, Down,
// Enter and Escape or the mouse, and closed as soon as a row is opened.
#pragma once

#include "input/text_input.h"
#include "palette/palette_search.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class Shell;
struct PaletteState;

// Opens the palette in the mode of the current section (unless the
// add-account sheet's provider search takes the focus instead).
void focus_search(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input, qui::Window& window);
void toggle_palette(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input, qui::Window& window);
void close_palette(PaletteState& palette, Shell& shell);
void clear_text_input(TextInput& input, const std::string& placeholder);

// Moves the selection with wrap-around, from the highlighted row.
void move_palette_selection(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input, int step);
// The highlighted row: the stored selection clamped to the last row.
std::size_t drawn_palette_selection(const PaletteState& palette, std::size_t rows);
void activate_palette_entry(PaletteState& palette, Shell& shell, const TextInputHandle& search_input,
                            const PaletteEntry& entry);
void on_palette_input_event(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input,
                            const TextInputHandle& search_input, InputEvent event);

qui::AnyElement render_palette(Shell& shell, PaletteState& palette, const TextInputHandle& palette_input,
                               const TextInputHandle& search_input, qui::Window& window);

}  // namespace quillery
