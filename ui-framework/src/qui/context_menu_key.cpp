// Shift+F10 and the Menu key open the context menu of what has the focus:
// the nearest element on the focus path that offers one, inside the open
// layer. The menu hangs from the lower left corner of the part that shows
// (a focused link's words), as a right click there would open it.
#include "qui/focus_order.h"
#include "qui/inline_part.h"
#include "qui/window.h"

namespace qui {

namespace {

bool asks_for_context_menu(const Keystroke& k) {
    const Modifiers shift_only{.shift = true};
    return (k.key == "f10" && k.modifiers == shift_only) || (k.key == "menu" && k.modifiers == Modifiers{});
}

}  // namespace

bool Window::open_context_menu_by_key(const KeyDownEvent& event) {
    if (!asks_for_context_menu(event.keystroke)) return false;
    const auto path = focus_path();
    Element* layer = top_layer();
    if (path.empty() || (layer && !is_inside(path.back(), layer))) return false;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Interactivity* inter = (*it)->interactivity_if_any();
        if (inter && inter->context_menu) {
            const InlinePart* part = *it == focused_element() ? focused_part() : nullptr;
            QRectF shown = part ? inline_part_bounds(**it, *part) : (*it)->bounds();
            if (const QRectF clip = (*it)->geometry().clip; !part && clip.intersects(shown)) shown &= clip;
            const auto open = inter->context_menu;  // the frame may be replaced while it runs
            if (!event.is_held) open(shown.bottomLeft(), *this);
            focus_visible_ = true;
            notify();
            return true;
        }
        if (*it == layer) break;
    }
    return false;
}

}  // namespace qui
