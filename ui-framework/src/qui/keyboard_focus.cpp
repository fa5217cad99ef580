// The window's keyboard focus beyond FocusHandles: handles for every Tab
// stop, the Tab walk, arrow groups, pressing with Space or Enter, and
// scrolling what the keyboard focused into view.
#include "qui/focus_order.h"
#include "qui/inline_part.h"
#include "qui/layout.h"
#include "qui/window.h"

#include <algorithm>

namespace qui {

namespace {

const Interactivity* interactivity_of(const Element* element) { return element ? element->interactivity_if_any() : nullptr; }

// Searches only below the given element, so move_focus does not find a pressed place that lies
// outside the open layer. Null gives null.
Element* find_global(Element* element, const std::string& global_id) {
    if (!element || element->global_id() == global_id) return element;
    for (auto& child : element->child_elements())
        if (Element* found = find_global(child.get(), global_id)) return found;
    return nullptr;
}

bool plain(const Keystroke& keystroke) { return keystroke.modifiers == Modifiers{}; }

// The innermost member holding the element: members come in tree order, so a
// control nested in a member row (its chevron, say) comes after the row.
Element* member_holding(const std::vector<Element*>& members, const Element* element) {
    const auto in = std::find_if(members.rbegin(), members.rend(), [&](Element* m) { return is_inside(element, m); });
    return in == members.rend() ? nullptr : *in;
}

// Moves `offset` the least so that [low, high) shows within [view_low, view_high).
double offset_showing(double offset, double low, double high, double view_low, double view_high) {
    if (low < view_low) return offset - (view_low - low);
    // With a view of 0 to 100, an item at 120 to 150 scrolls by 50. An item taller than the view,
    // at 20 to 200, scrolls by 20 instead of 100, so its start stays in sight.
    if (high > view_high) return offset + std::min(high - view_high, low - view_low);
    return offset;
}

}  // namespace

// Looks among the registered handles first. An implicit handle goes through the element's global
// id, so it finds whichever element bears that id in the current frame, or null when none does.
Element* Window::element_of_focus(std::uint64_t focus_id) const {
    if (auto it = by_focus_.find(focus_id); it != by_focus_.end()) return it->second;
    auto implicit = implicit_focus_ids_.find(focus_id);
    if (implicit == implicit_focus_ids_.end()) return nullptr;
    auto it = by_global_id_.find(implicit->second);
    return it == by_global_id_.end() ? nullptr : it->second;
}

// Prefers the element's own handle; otherwise makes one on first use and keeps it under the global
// id. implicit_focus_ids_ is the reverse of implicit_focus_ and must be filled along with it, or
// element_of_focus could not get back from the handle to the element.
FocusHandle Window::focus_handle_of(const Element& element) {
    if (const Interactivity* inter = element.interactivity_if_any(); inter && inter->focus) return *inter->focus;
    auto [it, made] = implicit_focus_.try_emplace(element.global_id());
    if (made) implicit_focus_ids_[it->second.id()] = element.global_id();
    return it->second;
}

Element* Window::focused_element() const { return focused_ ? element_of_focus(focused_->id()) : nullptr; }

// Relies on element_of_focus leading from a part's handle to the text that holds the part. Null
// when the focus is on the text itself.
const InlinePart* Window::focused_part() const {
    const Element* e = focused_element();
    if (!e) return nullptr;
    for (const InlinePart& part : inline_parts_of(*e))
        if (part.focus == *focused_) return &part;
    return nullptr;
}

// Compares handles without creating one. While a link with its own handle is focused this is false
// for its text, although focused_element returns that text.
bool Window::is_focused_element(const Element& element) const {
    if (!focused_) return false;
    if (const Interactivity* inter = element.interactivity_if_any(); inter && inter->focus) return *inter->focus == *focused_;
    auto it = implicit_focus_ids_.find(focused_->id());
    return it != implicit_focus_ids_.end() && it->second == element.global_id();
}

// Drops the implicit handles of elements that are gone, so the maps do not grow without end. The
// focused one stays, so an element that comes back under the same global id is still focused. Both
// maps lose the entry together, the reverse one first because its key is read from the other.
void Window::forget_implicit_focus() {
    for (auto it = implicit_focus_.begin(); it != implicit_focus_.end();) {
        if (by_global_id_.contains(it->first) || (focused_ && *focused_ == it->second)) {
            ++it;
            continue;
        }
        implicit_focus_ids_.erase(it->second.id());
        it = implicit_focus_.erase(it);
    }
}

void Window::focus_by_keyboard(const FocusHandle& handle) {
    focus(handle);
    if (!focus_visible_) notify();
    focus_visible_ = true;
    // Only a request: the scrolling itself waits for reveal_focus.
    reveal_ = handle.id();
}

void Window::note_pointer_press(QPointF position) {
    if (focus_visible_) notify();
    focus_visible_ = false;
    const auto path = hit_path(position);
    // The next Tab starts from this place. A press that hits nothing clears it, and Tab goes on
    // from the focus.
    tab_start_ = path.empty() ? std::string() : path.front()->global_id();
}

void Window::focus_next() { move_focus(true); }
void Window::focus_previous() { move_focus(false); }

// Collects the stops of the top layer, or of the whole frame when none is open, and focuses the
// one before or after the current place. The start is the view of a focused scroll container, the
// place last pressed, or the focused stop, and the walk wraps around at the ends.
void Window::move_focus(bool forward) {
    Element* scope = top_layer() ? top_layer() : frame_root_.get();
    if (!scope) return;
    Element* focused = focused_element();
    // Picks the member through which Tab enters an arrow group: the one holding the focus, else
    // the one last focused by keyboard, else a selected or checked one, else the first. The group
    // must have members, and each needs interactivity.
    const auto entry = [&](const Element& group, const std::vector<Element*>& members) -> Element* {
        if (Element* in = member_holding(members, focused)) return in;
        if (auto last = group_focus_.find(group.global_id()); last != group_focus_.end())
            for (Element* m : members)
                if (m->global_id() == last->second) return m;
        for (Element* m : members)
            if (const AccessibleProps& a = m->interactivity_if_any()->accessible;
                a.selected.value_or(false) || a.checked.value_or(false))
                return m;
        return members.front();
    };
    const auto stops = tab_stops(*scope, entry);
    if (stops.empty()) return;
    const InlinePart* focused_link = focused_part();
    const auto is_current = [&](const TabStop& s) {
        // A text and its links share one element, so the part has to match as well; otherwise Tab
        // from a link would count from the text's own stop.
        return s.element == focused && (s.part ? s.part == focused_link : !focused_link);
    };
    const auto step_from_focus = [&]() -> TabStop {
        if (auto at = std::find_if(stops.begin(), stops.end(), is_current); at != stops.end() && tab_start_.empty()) {
            const auto i = static_cast<std::size_t>(at - stops.begin());
            // Adding size - 1 steps back without going below zero in unsigned numbers: from stop 0
            // of 4, (0 + 3) % 4 is 3.
            return stops[(i + (forward ? 1 : stops.size() - 1)) % stops.size()];
        }
        // From where the user last pressed, or from the focus when it is no stop.
        Element* anchor = tab_start_.empty() ? nullptr : find_global(scope, tab_start_);
        if (!anchor && is_inside(focused, scope)) anchor = focused;
        return anchor ? stop_beside(*scope, stops, *anchor, forward) : forward ? stops.front() : stops.back();
    };
    // A container the focus rests on (keys scrolled it, say) goes on from what
    // it shows; backwards, one that is a stop itself goes before it, as its
    // insides come after it.
    const bool from_view = focused && tab_start_.empty() && !focused_link && focused->interactivity_if_any()->scroll &&
                           (forward || !is_focus_stop(*focused));
    TabStop next = from_view ? stop_from_view(stops, *focused, forward) : TabStop{};
    if (!next.element) next = step_from_focus();
    // The pressed place counts for one Tab only; cleared after step_from_focus has read it.
    tab_start_.clear();
    if (next.part) return focus_by_keyboard(next.part->focus);
    // Remembered so that a later Tab into the group comes back to this member.
    if (Element* group = arrow_group_of(next.element, scope)) group_focus_[group->global_id()] = next.element->global_id();
    focus_by_keyboard(focus_handle_of(*next.element));
}

bool Window::move_in_arrow_group(const KeyDownEvent& event, Element* target) {
    const std::string& key = event.keystroke.key;
    // Text inputs keep the arrows, Home and End for their caret.
    if (!plain(event.keystroke) || !target || is_text_input(*target)) return false;
    Element* scope = top_layer() ? top_layer() : frame_root_.get();
    Element* group = arrow_group_of(target, scope);
    if (!group) return false;
    const bool vertical = group->interactivity_if_any()->arrow_group->axis == ArrowAxis::Vertical;
    const bool next = key == (vertical ? "down" : "right"), previous = key == (vertical ? "up" : "left");
    if (!next && !previous && key != "home" && key != "end") return false;
    const auto members = arrow_group_members(*group);
    if (members.empty()) return false;
    Element* holder = member_holding(members, target);
    // Where Home and End go, and also where an arrow goes when no member holds the target: next to
    // the first member, previous to the last.
    std::size_t to = next || key == "home" ? 0 : members.size() - 1;
    if (holder && (next || previous)) {
        const auto i = static_cast<std::size_t>(std::find(members.begin(), members.end(), holder) - members.begin());
        const bool wrap = group->interactivity_if_any()->arrow_group->wrap;
        // From the last of three members, next goes to 0 with wrap and stays at 2 without. The key
        // counts as used either way.
        if (next) to = i + 1 < members.size() ? i + 1 : wrap ? 0 : i;
        else to = i > 0 ? i - 1 : wrap ? members.size() - 1 : 0;
    }
    group_focus_[group->global_id()] = members[to]->global_id();
    focus_by_keyboard(focus_handle_of(*members[to]));
    return true;
}

// Returns true when the key was taken as a press, which includes the ignored repeats of a held
// key.
bool Window::press_focused(const KeyDownEvent& event, Element* target) {
    const std::string& key = event.keystroke.key;
    if (!plain(event.keystroke) || (key != "space" && key != "enter")) return false;
    // A link is followed with Enter, as in a browser; Space goes on to scroll.
    if (const InlinePart* part = focused_part(); part && target == focused_element()) {
        if (key != "enter") return false;
        if (!event.is_held) press_inline_part(*target, *part, *this);
        return true;
    }
    if (!target || !is_pressable(*target) || !is_focus_stop(*target) || is_text_input(*target) || !is_focused_element(*target))
        return false;
    if (event.is_held) return true;  // one press per key press, as with the mouse
    reveal_focus_if_hidden();
    Element* scope = top_layer() ? top_layer() : frame_root_.get();
    const QPointF centre = target->bounds().center();
    ClickEvent click;
    // Listeners that read the position get the middle of the element, as if the pointer had
    // clicked there.
    click.down.position = click.up.position = centre;
    // Reset first, or a stop left over from an earlier event would swallow this click.
    propagation_stopped_ = false;
    for (Element* e = target; e && !propagation_stopped_; e = e->parent()) {
        if (const Interactivity* inter = e->interactivity_if_any()) {
            const auto listeners = inter->click;  // a listener may replace the frame
            for (const auto& fn : listeners)
                if (!propagation_stopped_) fn(click, *this);
        }
        // The click goes up no further than the open layer, so what lies around the layer does not
        // receive it.
        if (e == scope) break;
    }
    notify();
    return true;
}

// Carries out the request of focus_by_keyboard by scrolling every scrollable ancestor, from the
// inside out, just far enough to show the target. Returns whether any offset changed.
bool Window::reveal_focus() {
    if (!reveal_) return false;
    Element* target = element_of_focus(*reveal_);
    const InlinePart* part = nullptr;
    if (target)
        for (const InlinePart& p : inline_parts_of(*target))
            if (p.focus.id() == *reveal_) part = &p;
    // Cleared before the target is checked, so a request for an element that is not there is
    // dropped, not tried again.
    reveal_.reset();
    if (!target) return false;
    const Interactivity* own = interactivity_of(target);
    // A ring drawn outside the element needs room of its own; an inset one does not.
    const double reach = own && own->focus_ring_inset ? 0 : kFocusRingReach;
    QRectF shown = part ? inline_part_bounds(*target, *part) : target->bounds();
    shown.adjust(-reach, -reach, reach, reach);
    bool moved = false;
    for (Element* a = target->parent(); a; a = a->parent()) {
        const Interactivity* inter = a->interactivity_if_any();
        if (!inter || !inter->scroll) continue;
        ScrollState& s = *inter->scroll;
        const QRectF view = scroll_view_of(*a);
        const QPointF before = s.offset;
        // The inner max keeps the upper limit from falling below 0, as std::clamp needs its limits
        // in order.
        s.offset.setY(std::clamp(offset_showing(before.y(), shown.top(), shown.bottom(), view.top(), view.bottom()), 0.0,
                                 std::max(0.0, s.max_offset.y())));
        s.offset.setX(std::clamp(offset_showing(before.x(), shown.left(), shown.right(), view.left(), view.right()), 0.0,
                                 std::max(0.0, s.max_offset.x())));
        // The bounds still come from the old layout. If this container scrolled down by 50, the
        // target will sit 50 higher, and the next container outwards must judge it there.
        shown.translate(before - s.offset);
        moved = moved || s.offset != before;
    }
    return moved;
}

}  // namespace qui
