// The keys that scroll: PageUp and PageDown, Space and Shift+Space, Home and
// End (with or without Ctrl) and the arrows move a scroll container by a
// line, a page or to an end. The container is the one around the focus,
// unless a binding of a context inside it claims the key; failing that, one
// inside the focused element, or the one under the pointer.
#include "qui/app.h"
#include "qui/focus_order.h"
#include "qui/keymap.h"
#include "qui/layout.h"
#include "qui/scroll_bar.h"
#include "qui/window.h"

#include <algorithm>

namespace qui {

namespace {

constexpr double kLine = 40;
// Of the viewport, as a press on a scroll bar's track.
constexpr double kPage = 0.9;

enum class Step { LineBack, LineOn, PageBack, PageOn, Start, End };

struct ScrollKey {
    ScrollAxis axis;
    Step step;
};

std::optional<ScrollKey> scroll_key(const Keystroke& k) {
    const auto& key = k.key;
    if (k.modifiers == Modifiers{}) {
        if (key == "pagedown" || key == "space") return ScrollKey{ScrollAxis::Vertical, Step::PageOn};
        if (key == "pageup") return ScrollKey{ScrollAxis::Vertical, Step::PageBack};
        if (key == "home") return ScrollKey{ScrollAxis::Vertical, Step::Start};
        if (key == "end") return ScrollKey{ScrollAxis::Vertical, Step::End};
        if (key == "down") return ScrollKey{ScrollAxis::Vertical, Step::LineOn};
        if (key == "up") return ScrollKey{ScrollAxis::Vertical, Step::LineBack};
        if (key == "right") return ScrollKey{ScrollAxis::Horizontal, Step::LineOn};
        if (key == "left") return ScrollKey{ScrollAxis::Horizontal, Step::LineBack};
    }
    if (k.modifiers == Modifiers{.shift = true} && key == "space") return ScrollKey{ScrollAxis::Vertical, Step::PageBack};
    if (k.modifiers == Modifiers{.control = true} && key == "home") return ScrollKey{ScrollAxis::Vertical, Step::Start};
    if (k.modifiers == Modifiers{.control = true} && key == "end") return ScrollKey{ScrollAxis::Vertical, Step::End};
    return std::nullopt;
}

ScrollState* scroll_of(const Element& element) {
    const Interactivity* inter = element.interactivity_if_any();
    return inter && inter->scroll ? inter->scroll.get() : nullptr;
}

double along(QPointF p, ScrollAxis axis) { return axis == ScrollAxis::Vertical ? p.y() : p.x(); }

bool can_scroll(const Element& element, ScrollAxis axis) {
    const ScrollState* s = scroll_of(element);
    return s && along(s->max_offset, axis) > 0;
}

// The scroll container holding `element` (or the element itself), up to `limit`.
Element* scroller_around(Element* element, const Element* limit, ScrollAxis axis) {
    for (Element* e = element; e; e = e->parent()) {
        if (can_scroll(*e, axis)) return e;
        if (e == limit) break;
    }
    return nullptr;
}

// The first scroll container inside `element`, in reading order.
Element* scroller_inside(Element& element, ScrollAxis axis) {
    for (auto& child : element.child_elements()) {
        if (child->deferred_priority() || child->style().display == Display::None) continue;
        if (can_scroll(*child, axis)) return child.get();
        if (Element* inner = scroller_inside(*child, axis)) return inner;
    }
    return nullptr;
}

void scroll_one_step(Element& scroller, const ScrollKey& key) {
    ScrollState& s = *scroll_of(scroller);
    const bool vertical = key.axis == ScrollAxis::Vertical;
    const QRectF shown = scroll_view_of(scroller);
    const double view = vertical ? shown.height() : shown.width();
    const double at = along(s.offset, key.axis), most = along(s.max_offset, key.axis);
    double to = at;
    switch (key.step) {
        case Step::LineBack: to = at - kLine; break;
        case Step::LineOn: to = at + kLine; break;
        case Step::PageBack: to = at - kPage * view; break;
        case Step::PageOn: to = at + kPage * view; break;
        case Step::Start: to = 0; break;
        case Step::End: to = most; break;
    }
    to = std::clamp(to, 0.0, most);
    if (vertical) s.offset.setY(to);
    else s.offset.setX(to);
    ScrollBars::scrolled(s);
}

}  // namespace

bool Window::binding_claims_key_inside(const Keystroke& keystroke, const Element& scroller) const {
    std::vector<KeyContext> stack;
    std::vector<const Element*> owners;
    for (const Element* e : key_path())
        if (const auto* inter = e->interactivity_if_any(); inter && !inter->key_context.empty()) {
            stack.push_back(KeyContext::parse(inter->key_context));
            owners.push_back(e);
        }
    const KeyBinding* binding = App::get().keymap().match(keystroke, stack);
    if (!binding || !binding->predicate) return false;
    const std::size_t depth = binding->predicate->depth(stack);
    return depth > 0 && is_inside(owners[depth - 1], &scroller);
}

bool Window::scroll_around_focus_by_key(const KeyDownEvent& event) {
    const auto key = scroll_key(event.keystroke);
    Element* focused = focused_element();
    if (!key || !focused || is_text_input(*focused)) return false;
    Element* scroller = scroller_around(focused, top_layer(), key->axis);
    if (!scroller || binding_claims_key_inside(event.keystroke, *scroller)) return false;
    scroll_one_step(*scroller, *key);
    key_scrolled_ = scroller->global_id();
    notify();
    return true;
}

bool Window::scroll_near_focus_by_key(const KeyDownEvent& event) {
    const auto key = scroll_key(event.keystroke);
    if (!key) return false;
    Element* focused = focused_element();
    if (focused && is_text_input(*focused)) return false;
    // A control focused as a whole (a list's column) scrolls what it holds;
    // a view's own focus is no such control: the pointer picks then.
    Element* scroller = focused && is_focus_stop(*focused) ? scroller_inside(*focused, key->axis) : nullptr;
    if (!scroller) {
        const auto under = hit_path(mouse_position_);
        Element* layer = top_layer();
        const auto at = std::find_if(under.begin(), under.end(), [&](Element* e) {
            return can_scroll(*e, key->axis) && (!layer || is_inside(e, layer));
        });
        scroller = at == under.end() ? nullptr : *at;
    }
    if (!scroller) return false;
    scroll_one_step(*scroller, *key);
    notify();
    return true;
}

}  // namespace qui
