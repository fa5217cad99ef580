// A form whose text fields Tab walks in an order of its own. Its fields come
// first in the window's Tab order, in the ring's order, and the window's other
// controls follow them: Tab moves along the ring and, past its ends, on through
// the other controls, so every control is reached and the form keeps its order.
#pragma once

#include "qui/element.h"
#include "qui/focus.h"

#include <vector>

namespace qui {
class Window;
}

namespace quillery {

struct FieldRing {
    std::vector<qui::FocusHandle> fields;
    // Shown but not walked (a field that cannot be edited).
    std::vector<qui::FocusHandle> skipped;
};

// Gives the ring's fields, wherever `tree` draws them, their places in the Tab order.
void order_field_ring(qui::Element& tree, const FieldRing& ring);
// Tab (step +1) or Shift+Tab (-1) that leaves the ring: from its last field
// forward, its first backward, or from a control that is not one of its
// fields. Moves the focus with the window's walk and returns true; false
// leaves the move inside the ring to the form.
bool tab_past_field_ring(const FieldRing& ring, int step, qui::Window& window);

}  // namespace quillery
