// The search field in the title-bar area: it looks like an input but only
// opens the command palette, and sits over the reading pane when a message
// list is shown, centred right of the sidebar otherwise.
#pragma once

#include "input/text_field.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class Shell;
struct PaletteState;

// The field's left edge for a sidebar width, list width and window width.
double top_search_left(const Shell& shell, double sidebar_width, double list_width, double window_width);

// The field, placed in the window, and the band of the page's colour that
// content scrolled up passes under; the window puts the field first in its
// Tab order, above the band.
struct TopSearch {
    qui::AnyElement field;
    qui::AnyElement band;
};

TopSearch render_top_search(Shell& shell, PaletteState& palette, const TextInputHandle& palette_input,
                            qui::Window& window);

}  // namespace quillery
