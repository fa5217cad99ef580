// The area that makes a view's selectable text blocks one document: it takes
// keyboard focus, selects with the pointer across blocks, copies, selects
// everything, and offers both in a context menu.
#pragma once

#include "qui/div.h"
#include "qui/entity.h"
#include "text_selection/selection_pass.h"
#include "text_selection/selection_state.h"

namespace quillery {

// Wraps the content after all blocks of the area were built; the state
// takes this render's blocks.
qui::Div selectable_text(qui::Window& window, qui::AnyElement content, const SelectionPass& pass, const qui::Entity<SelectionState>& state);

// Puts the selected text on the clipboard as plain text; an empty selection
// leaves the clipboard alone.
void copy_selection(const SelectionState& state);

}  // namespace quillery
