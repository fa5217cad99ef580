/*
 * Gives the fields of a ring their tab order and moves focus out when Tab would pass either end.
 * Ordering writes each field's position in the ring into the element tree, and takes skipped
 * handles out of the focus order.
 */
#include "input/field_ring.h"

#include "qui/focus_order.h"
#include "qui/window.h"

#include <algorithm>

namespace quillery {

namespace {

void place_fields(qui::Element& element, const FieldRing& ring) {
    if (const qui::Interactivity* inter = element.interactivity_if_any(); inter && inter->focus && qui::is_focus_stop(element)) {
        const qui::FocusHandle& handle = *inter->focus;
        // The fields are searched first, so a handle in both lists stays reachable.
        if (auto at = std::find(ring.fields.begin(), ring.fields.end(), handle); at != ring.fields.end())
            element.interactivity().tab_index = static_cast<int>(at - ring.fields.begin());
        else if (std::find(ring.skipped.begin(), ring.skipped.end(), handle) != ring.skipped.end())
            element.interactivity().focusability = qui::Focusability::NotFocusable;
    }
    for (auto& child : element.child_elements()) place_fields(*child, ring);
}

}  // namespace

void order_field_ring(qui::Element& tree, const FieldRing& ring) { place_fields(tree, ring); }

// Returns true only when it has moved the focus; on false the caller still has the step to handle.
bool tab_past_field_ring(const FieldRing& ring, int step, qui::Window& window) {
    const std::vector<qui::FocusHandle>& fields = ring.fields;
    const std::optional<qui::FocusHandle> focused = window.focused();
    const auto at = focused ? std::find(fields.begin(), fields.end(), *focused) : fields.end();
    bool leaves = false;
    if (at != fields.end()) {
        // With three fields, a forward step leaves from index 2 and a backward step from index 0.
        leaves = step > 0 ? at + 1 == fields.end() : at == fields.begin();
    } else {
        const qui::Element* element = window.focused_element();
        // With focus outside the ring, the window's own order takes over if there are no fields, a
        // part has focus, or the focused element is itself a focus stop.
        leaves = fields.empty() || window.focused_part() || (element && qui::is_focus_stop(*element));
    }
    if (!leaves) return false;
    if (step > 0) window.focus_next();
    else window.focus_previous();
    return true;
}

}  // namespace quillery
