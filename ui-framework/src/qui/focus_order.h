// Which elements the keyboard's focus stops at, and in what order.
#pragma once

#include <functional>
#include <vector>

namespace qui {

class Element;
struct InlinePart;

// A place Tab stops at: an element, or a part of a text (a link among its words).
struct TabStop {
    Element* element = nullptr;
    const InlinePart* part = nullptr;
    bool operator==(const TabStop&) const = default;
};

// Has click listeners and is not there only to keep clicks from what lies under it.
bool is_pressable(const Element& element);
bool is_text_input(const Element& element);
bool is_inside(const Element* element, const Element* ancestor);
// Whether the element itself takes the focus from Tab: a text input, an
// element with a tab index or marked focusable, or a control with a click
// handler (unless it frames a text input, which takes the focus for it, or
// is a text with links, whose links take it). Layers and disabled controls do not.
bool is_focus_stop(const Element& element);

// Picks the stop of an arrow group that Tab enters it at.
using GroupEntry = std::function<Element*(const Element& group, const std::vector<Element*>& members)>;
// The Tab stops inside `scope` in Tab order: those with a tab index first (by
// index), then the rest in reading order (tree order, overlays where they
// stand in the tree). Hidden stops, stops clipped away by a container that
// does not scroll and the insides of inert elements are left out; an arrow
// group counts as the one stop `entry` picks. The parts of a text follow it.
std::vector<TabStop> tab_stops(Element& scope, const GroupEntry& entry);
// Where a scroll container shows what the keyboard reaches: inside its
// borders and below its scroll padding.
QRectF scroll_view_of(const Element& container);
// Enters every arrow group at its first stop.
Element* first_member(const Element& group, const std::vector<Element*>& members);
// The stops an arrow group moves among.
std::vector<Element*> arrow_group_members(Element& group);
// The innermost arrow group holding the element, up to `scope`.
Element* arrow_group_of(Element* element, const Element* scope);
// The stop after (or before) `anchor` in reading order among `stops`, wrapping around.
TabStop stop_beside(Element& scope, const std::vector<TabStop>& stops, const Element& anchor, bool forward);
// From a scroll container that holds the focus itself: the first of `stops`
// inside it at or below the top of its view (backwards, the last above its
// bottom), else the stop after (before) all of those inside it. Empty when
// none lies inside.
TabStop stop_from_view(const std::vector<TabStop>& stops, const Element& container, bool forward);

}  // namespace qui
