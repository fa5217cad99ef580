// One row of the command palette, drawn by the kind of its entry.
#pragma once

#include "palette/palette_search.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class Shell;
struct PaletteState;

qui::AnyElement render_palette_row(Shell& shell, PaletteState& palette, const TextInputHandle& search_input,
                                   qui::Window& window, const PaletteEntry& entry, std::size_t index, bool selected);

// The element id of the row at this index.
std::string palette_row_id(std::size_t index);

}  // namespace quillery
