// No key goes where the user cannot see: a focused element that is no longer
// drawn gives the focus up to what stands around where it was, one that keys
// scrolled out of view hands it to the container they scrolled, and one a
// key acts on comes into view first.
#include "qui/focus_order.h"
#include "qui/inline_part.h"
#include "qui/window.h"

#include <algorithm>

namespace qui {

namespace {

bool shows_whole(const TabStop& stop) {
    const QRectF box = stop.part ? inline_part_bounds(*stop.element, *stop.part) : stop.element->bounds();
    return !box.isEmpty() && stop.element->geometry().clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
}

bool shows(const Element& element, const InlinePart* part) {
    if (part) return !inline_part_visible_rect(element, *part).isEmpty();
    return !element.geometry().clip.isEmpty();
}

}  // namespace

void Window::keep_focus_drawn() {
    Element* focused = focused_element();
    Element* scrolled = nullptr;
    if (auto it = by_global_id_.find(std::exchange(key_scrolled_, {})); it != by_global_id_.end()) scrolled = it->second;
    const bool was_inside = scrolled && (focused ? is_inside(focused, scrolled)
                                                 : std::ranges::find(focus_trail_, scrolled->global_id()) != focus_trail_.end());
    if (was_inside && !(focused && shows(*focused, focused_part()))) {
        // The container keeps the keys, so paging goes on (a control taking
        // the focus would take Space, a field the letters); Tab goes on from its view.
        focus(focus_handle_of(*scrolled));
        reveal_.reset();
    } else if (!focused && focused_) {
        // Up the elements that held it, to the first one still drawn that can take it.
        Element* scope = top_layer() ? top_layer() : frame_root_.get();
        const auto gave = std::ranges::any_of(focus_trail_, [&](const std::string& id) {
            auto it = by_global_id_.find(id);
            return it != by_global_id_.end() && is_inside(it->second, scope) && hand_focus_within(*it->second);
        });
        if (!gave && scope && !hand_focus_within(*scope)) blur();
    }
    if (focused_element()) remember_focus_trail();
}

bool Window::hand_focus_within(Element& place) {
    // A pointer user sees no focus: it goes, and Tab goes on from where they
    // last pressed, or from where it was.
    if (!focus_visible_) {
        blur();
        if (tab_start_.empty()) tab_start_ = place.global_id();
        return true;
    }
    for (auto it = focus_history_.rbegin(); it != focus_history_.rend(); ++it)
        if (Element* e = element_of_focus(it->id()); e && *it != *focused_ && is_inside(e, &place) && shows(*e, nullptr)) {
            focus(*it);
            return true;
        }
    const auto stops = tab_stops(place, first_member);
    if (stops.empty()) return false;
    const auto pick = std::find_if(stops.begin(), stops.end(), shows_whole);
    const TabStop& stop = pick == stops.end() ? stops.front() : *pick;
    focus(stop.part ? stop.part->focus : focus_handle_of(*stop.element));
    return true;
}

void Window::remember_focus_trail() {
    focus_trail_.clear();
    for (const Element* e = focused_element(); e; e = e->parent())
        if (e->interactivity_if_any()) focus_trail_.push_back(e->global_id());
}

void Window::reveal_focus_if_hidden() {
    const Element* focused = focused_element();
    if (!focused || shows(*focused, focused_part())) return;
    reveal_ = focused_->id();
    notify();
}

}  // namespace qui
