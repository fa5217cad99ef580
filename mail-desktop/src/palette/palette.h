// The command palette: a modal overlay with one input over grouped rows,
// opened by Ctrl+K / Ctrl+F or the top search field, driven by Up, Down,
// Enter and Escape or the mouse, and closed as soon as a row is opened.
#pragma once

#include "input/text_input.h"
#include "palette/palette_search.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class MailApp;

// Opens the palette in the mode of the current section (unless the
// add-account sheet's provider search takes the focus instead).
void focus_search(MailApp& app, qui::Window& window);
void toggle_palette(MailApp& app, qui::Window& window);
void close_palette(MailApp& app);
void clear_text_input(TextInput& input, const std::string& placeholder);

// Moves the selection with wrap-around, from the highlighted row.
void move_palette_selection(MailApp& app, int step);
// The highlighted row: the stored selection clamped to the last row.
std::size_t drawn_palette_selection(const MailApp& app, std::size_t rows);
void activate_palette_entry(MailApp& app, const PaletteEntry& entry);
void on_palette_input_event(MailApp& app, InputEvent event);

qui::AnyElement render_palette(const std::shared_ptr<MailApp>& app, qui::Window& window);

}  // namespace quillery
