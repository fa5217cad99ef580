/*
 * Works out where Tab and the arrow keys can take the focus by walking the element tree. tab_stops
 * gathers stops depth first through collect_stops, which leaves out hidden, inert and cut-off
 * elements and lets an entry function choose one stop per arrow group, then moves those with a tab
 * index to the front. stop_beside and stop_from_view choose from such a list, the first by reading
 * order from an anchor, the second by position from a scroll container. Stops hold plain pointers
 * into the tree, so a list is good only while its elements live.
 */
#include "qui/focus_order.h"

#include "qui/element.h"
#include "qui/inline_part.h"
#include "qui/window.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace qui {

namespace {

bool holds_text_input(const Element& element) {
    for (const auto& child : element.child_elements())
        if (is_text_input(*child) || holds_text_input(*child)) return true;
    return false;
}

bool hidden(const Element& element) {
    return element.style().display == Display::None || element.style().opacity <= 0;
}

// Whether two boxes meet, one of them perhaps a line.
bool meet(const QRectF& a, const QRectF& b) {
    // QRectF::intersects is false for a box without width or height, so the edges are compared
    // here; boxes that only touch count as meeting.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Whether the element can be brought into view: it has a size, and no
// container that clips without scrolling has cut it away. Inside a scroll
// container an element can be scrolled to anywhere along the axes it
// scrolls, so the clips above it see the container's own box there.
bool could_show(const Element& element) {
    QRectF box = element.bounds();
    // A line with a length but no thickness still counts; only a box empty both ways is out.
    if (box.width() <= 0 && box.height() <= 0) return false;
    for (const Element* a = element.parent(); a; a = a->parent()) {
        const Style& s = a->style();
        const QRectF view = a->bounds();
        // With a view from 0 to 100, a row at 900 becomes 0 to 100 along the scrolled axis, so it
        // passes the test below and the outer clips judge the container's box instead.
        if (s.overflow_x == Overflow::Scroll) box.setCoords(view.left(), box.top(), view.right(), box.bottom());
        if (s.overflow_y == Overflow::Scroll) box.setCoords(box.left(), view.top(), box.right(), view.bottom());
        const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
        if (clips && (view.isEmpty() || !meet(view, box))) return false;
        if (a->deferred_priority()) break;  // an overlay is painted outside its ancestors' clips
    }
    return true;
}

void collect_stops(Element& element, const GroupEntry& entry, std::vector<TabStop>& out);

void collect_children(Element& element, const GroupEntry& entry, std::vector<TabStop>& out) {
    for (auto& child : element.child_elements()) collect_stops(*child, entry, out);
}

void collect_stops(Element& element, const GroupEntry& entry, std::vector<TabStop>& out) {
    // Returning drops the whole subtree, not just this element.
    if (hidden(element)) return;
    const Interactivity* inter = element.interactivity_if_any();
    if (inter && inter->inert) return;
    // A cut-off element loses its own stop and parts, but its children are still visited, since an
    // overlay among them can show all the same.
    const bool shows = could_show(element);
    if (is_focus_stop(element) && shows) out.push_back({&element});
    if (shows)
        for (const InlinePart& part : inline_parts_of(element)) out.push_back({&element, &part});
    if (inter && inter->arrow_group) {
        // The recursion has already reduced a nested group to its own pick, which becomes a member
        // here; parts of texts do not.
        std::vector<TabStop> found;
        collect_children(element, entry, found);
        std::vector<Element*> members;
        for (const TabStop& stop : found)
            if (!stop.part) members.push_back(stop.element);
        if (!members.empty())
            if (Element* pick = entry(element, members)) out.push_back({pick});
        return;
    }
    collect_children(element, entry, out);
}

void number_in_reading_order(const Element& element, std::unordered_map<const Element*, std::size_t>& order) {
    // The parent is numbered before its children: a root holding A and B, with C in A, gives root
    // 0, A 1, C 2, B 3. Hidden elements get numbers too, so an anchor need not be a stop.
    order.emplace(&element, order.size());
    for (const auto& child : element.child_elements()) number_in_reading_order(*child, order);
}

}  // namespace

// Needs at least one member; collect_stops skips the entry function for an empty group.
Element* first_member(const Element&, const std::vector<Element*>& members) { return members.front(); }

bool is_pressable(const Element& element) {
    const Interactivity* inter = element.interactivity_if_any();
    return inter && !inter->click.empty() && !inter->blocks_clicks;
}

bool is_text_input(const Element& element) {
    const Interactivity* inter = element.interactivity_if_any();
    return inter && inter->role == AccessibleRole::TextInput;
}

// An element is inside itself; a null element or ancestor gives false.
bool is_inside(const Element* element, const Element* ancestor) {
    for (const Element* e = element; e; e = e->parent())
        if (e == ancestor) return true;
    return false;
}

bool is_focus_stop(const Element& element) {
    const Interactivity* inter = element.interactivity_if_any();
    if (!inter || inter->layer || inter->inert || inter->focusability == Focusability::NotFocusable ||
        inter->accessible.disabled)
        return false;
    if (inter->focusability == Focusability::Focusable) return true;
    // A tab index without a focus handle is not enough here and falls through to the click rule.
    if (inter->focus && (inter->tab_index || is_text_input(element))) return true;
    // A text whose links are stops of their own is pressed through them.
    if (inter->inline_parts && !inter->inline_parts->empty()) return false;
    return is_pressable(element) && !holds_text_input(element);
}

std::vector<TabStop> tab_stops(Element& scope, const GroupEntry& entry) {
    std::vector<TabStop> stops;
    collect_children(scope, entry, stops);
    // The sort is stable, so ties keep reading order: indexes none, 2, none, 1 come out as 1, 2,
    // none, none. A part counts as having no index even when its text has one.
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) {
        const auto index = [](const TabStop& s) {
            return s.part ? std::nullopt : s.element->interactivity_if_any()->tab_index;
        };
        return index(a) && (!index(b) || *index(a) < *index(b));
    });
    return stops;
}

std::vector<Element*> arrow_group_members(Element& group) {
    std::vector<TabStop> found;
    collect_children(group, first_member, found);
    std::vector<Element*> members;
    for (const TabStop& stop : found)
        if (!stop.part) members.push_back(stop.element);
    return members;
}

Element* arrow_group_of(Element* element, const Element* scope) {
    if (!is_inside(element, scope)) return nullptr;
    for (Element* e = element; e; e = e->parent()) {
        // Tested before the scope check, so the scope itself can be the group.
        if (const Interactivity* inter = e->interactivity_if_any(); inter && inter->arrow_group) return e;
        if (e == scope) break;
    }
    return nullptr;
}

TabStop stop_beside(Element& scope, const std::vector<TabStop>& stops, const Element& anchor, bool forward) {
    if (stops.empty()) return {};
    std::unordered_map<const Element*, std::size_t> order;
    number_in_reading_order(scope, order);
    const auto at = order.find(&anchor);
    if (at == order.end()) return forward ? stops.front() : stops.back();
    // A text's parts come after the text itself, in their own order.
    const auto place = [&](const TabStop& stop, std::size_t index) {
        // With the anchor numbered 5, from is (5, 0) and its link at index 2 is (5, 3): forward
        // can reach it, backward cannot. Every stop must lie in scope, as at() throws for an
        // unnumbered element.
        return std::pair{order.at(stop.element), stop.part ? index + 1 : 0};
    };
    const std::pair<std::size_t, std::size_t> from{at->second, 0};
    std::optional<std::pair<std::size_t, std::size_t>> best_place;
    TabStop best;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const auto n = place(stops[i], i);
        const bool after = n > from, better = !best_place || (forward ? n < *best_place : n > *best_place);
        // Backwards from inside a stop goes to the one before it, not to it.
        const bool before = n < from && (stops[i].part || !is_inside(&anchor, stops[i].element));
        // The list may be sorted by tab index, so all of it is scanned for the nearest place
        // instead of stopping at the first match.
        if ((forward ? after : before) && better) {
            best = stops[i];
            best_place = n;
        }
    }
    if (best_place) return best;
    return forward ? stops.front() : stops.back();
}

QRectF scroll_view_of(const Element& container) {
    const auto& w = container.style().border_widths;
    const Interactivity* inter = container.interactivity_if_any();
    const double padding = inter ? inter->scroll_padding_top : 0;
    return container.bounds().adjusted(w.left, w.top + padding, -w.right, -w.bottom);
}

TabStop stop_from_view(const std::vector<TabStop>& stops, const Element& container, bool forward) {
    const QRectF view = scroll_view_of(container).adjusted(-0.5, -0.5, 0.5, 0.5);
    std::optional<std::size_t> first, last, pick;
    double best = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].element == &container || !is_inside(stops[i].element, &container)) continue;
        const QRectF box = stops[i].part ? inline_part_bounds(*stops[i].element, *stops[i].part) : stops[i].element->bounds();
        if (!first) first = i;
        last = i;
        // By place, not order: a long mail builds some far blocks ahead of time.
        if (forward && box.top() >= view.top() && (!pick || box.top() < best)) pick = i, best = box.top();
        if (!forward && box.bottom() <= view.bottom() && (!pick || box.bottom() > best)) pick = i, best = box.bottom();
    }
    if (!first) return {};
    if (pick) return stops[*pick];
    const std::size_t n = stops.size();
    // Wraps at both ends: with 5 stops, last 4 leads forward to (4 + 1) % 5 = 0, and first 0 leads
    // back to (0 + 4) % 5 = 4.
    return forward ? stops[(*last + 1) % n] : stops[(*first + n - 1) % n];
}

std::function<void(const ClickEvent&, Window&)> click_stopper() {
    return [](const ClickEvent&, Window& window) { window.stop_propagation(); };
}

}  // namespace qui
