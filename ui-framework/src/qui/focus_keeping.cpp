// No key goes where the user cannot see: a focused element that is no longer
// drawn gives the focus up to what stands around where it was, one that keys
// scrolled out of view hands it to what is in view, and one a key acts on
// comes into view first.
#include "qui/focus_order.h"
#include "qui/inline_part.h"
#include "qui/window.h"

#include <algorithm>

namespace qui {

namespace {

// Whether the stop shows whole, and inside `view` when one is given.
bool shows_whole(const TabStop& stop, const std::optional<QRectF>& view) {
    const QRectF box = stop.part ? inline_part_bounds(*stop.element, *stop.part) : stop.element->bounds();
    QRectF clip = stop.element->geometry().clip;
    if (view) clip &= *view;
    return !box.isEmpty() && clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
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
        hand_focus_within(*scrolled, true);
    } else if (!focused && focused_) {
        // Up the elements that held it, to the first one still drawn that can take it.
        Element* scope = top_layer() ? top_layer() : frame_root_.get();
        const auto gave = std::ranges::any_of(focus_trail_, [&](const std::string& id) {
            auto it = by_global_id_.find(id);
            return it != by_global_id_.end() && is_inside(it->second, scope) && hand_focus_within(*it->second, false);
        });
        if (!gave && scope && !hand_focus_within(*scope, false)) blur();
    }
    if (focused_element()) remember_focus_trail();
}

bool Window::hand_focus_within(Element& place, bool scrolled_away) {
    // A pointer user sees no focus: it goes, and Tab goes on from where it was.
    if (!focus_visible_ && !scrolled_away) {
        blur();
        tab_start_ = place.global_id();
        return true;
    }
    for (auto it = focus_history_.rbegin(); it != focus_history_.rend() && !scrolled_away; ++it)
        if (Element* e = element_of_focus(it->id()); e && *it != *focused_ && is_inside(e, &place) && shows(*e, nullptr)) {
            focus(*it);
            return true;
        }
    const auto stops = tab_stops(place, first_member);
    // Keys scrolled `place`: what shows below a title strip drawn over it.
    const auto view = scrolled_away ? std::optional(scroll_view_of(place)) : std::nullopt;
    auto pick = std::find_if(stops.begin(), stops.end(), [&](const TabStop& s) { return shows_whole(s, view); });
    if (pick == stops.end() && !scrolled_away) pick = stops.begin();
    if (pick != stops.end()) {
        focus(pick->part ? pick->part->focus : focus_handle_of(*pick->element));
        // What keys scrolled to stays where it is.
        if (scrolled_away) reveal_.reset();
        return true;
    }
    if (!scrolled_away) return false;
    // Nothing to stop at in view: the container itself keeps the keys.
    focus(focus_handle_of(place));
    reveal_.reset();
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
