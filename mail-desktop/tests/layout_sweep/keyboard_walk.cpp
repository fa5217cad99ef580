#include "keyboard_walk.h"

#include "../window_input/demo_input.h"
#include "qui/accessible_actions.h"
#include "qui/accessible_traits.h"
#include "qui/focus_order.h"
#include "qui/focus_ring.h"
#include "qui/inline_part.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace quillery::testing {

namespace {

// Tab, arrow and menu keys together, for one window: far more than any place has stops.
constexpr std::size_t kMostPresses = 300;
// Less than this much (in px) past a viewport is rounding.
constexpr double kSlack = 1.0;
// An element this faint is not seen.
constexpr double kVisible = 0.05;

qui::Element* find_global(qui::Element& element, const std::string& global_id) {
    if (element.global_id() == global_id) return &element;
    for (auto& child : element.child_elements())
        if (qui::Element* found = find_global(*child, global_id)) return found;
    return nullptr;
}

qui::Element* find_in_frame(const qui::Window& window, const std::string& global_id) {
    for (qui::Element* layer : window.paint_layers())
        if (qui::Element* found = find_global(*layer, global_id)) return found;
    return nullptr;
}

std::string nearest_id(const qui::Element& element) {
    for (const qui::Element* e = &element; e; e = e->parent())
        if (!e->element_id().empty()) return e->element_id();
    return "(no id)";
}

// The element's id (or its nearest ancestor's) and what a screen reader calls it.
std::string named(const qui::Element& element, const qui::InlinePart* part, qui::Window& window) {
    const QString name = part ? part->name : qui::accessible_name_of(element, window);
    std::string out = nearest_id(element);
    if (!name.trimmed().isEmpty()) out += " «" + name.trimmed().left(40).toStdString() + "»";
    return out;
}

double opacity_of(const qui::Element& element) {
    double opacity = 1;
    for (const qui::Element* e = &element; e; e = e->parent()) opacity *= std::max(0.0, e->style().opacity);
    return opacity;
}

bool clips(const qui::Element& element) {
    return element.style().overflow_x != qui::Overflow::Visible || element.style().overflow_y != qui::Overflow::Visible;
}

// The innermost container around the element that cuts what it holds.
const qui::Element* viewport_of(const qui::Element& element) {
    for (const qui::Element* a = element.parent(); a; a = a->parent())
        if (clips(*a)) return a;
    return nullptr;
}

// What a press at the point reaches first, named.
std::string press_target_at(qui::Window& window, QPointF at) {
    const auto& boxes = window.hitboxes();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (it->clip.contains(at)) return named(*it->element, nullptr, window);
    return "nothing";
}

int part_index(const qui::Element& element, const qui::InlinePart* part) {
    const auto& parts = qui::inline_parts_of(element);
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (&parts[i] == part) return static_cast<int>(i);
    return -1;
}

// The dropdowns' triggers, by the ids the views give them.
bool is_menu_trigger(const qui::Element& element) { return nearest_id(element).ends_with("-trigger"); }

// "message-row-3" and "task-card-<uuid>" are elements of a kind: the id up
// to its first part with a digit.
std::string kind_of(const std::string& id) {
    std::size_t end = 0;
    for (std::size_t start = 0; start <= id.size();) {
        const std::size_t dash = std::min(id.find('-', start), id.size());
        if (std::any_of(id.begin() + static_cast<std::ptrdiff_t>(start), id.begin() + static_cast<std::ptrdiff_t>(dash),
                        [](char c) { return c >= '0' && c <= '9'; }))
            break;
        end = dash;
        start = dash + 1;
    }
    return id.substr(0, end);
}

bool is_layer(const qui::Element& element) {
    const auto* inter = element.interactivity_if_any();
    return inter && inter->layer;
}

bool scrolls(const qui::Element& element) {
    const auto* inter = element.interactivity_if_any();
    return inter && inter->scroll;
}

// The topmost open layer that holds the focus (a pop-up serving an input leaves it there).
const qui::Element* holding_layer(const qui::Window& window) {
    const qui::Element* holder = nullptr;
    const std::function<void(const qui::Element&)> visit = [&](const qui::Element& e) {
        if (e.style().display == qui::Display::None) return;
        if (is_layer(e) && e.interactivity_if_any()->layer->takes_focus) holder = &e;
        for (const auto& child : e.child_elements())
            if (!child->deferred_priority()) visit(*child);
    };
    for (const qui::Element* layer : window.paint_layers()) visit(*layer);
    return holder;
}

const qui::Element* context_menu_holder(const qui::Element& focused, const qui::Element* layer) {
    for (const qui::Element* e = &focused; e; e = e->parent()) {
        if (const auto* inter = e->interactivity_if_any(); inter && inter->context_menu) return e;
        if (e == layer) break;
    }
    return nullptr;
}

}  // namespace

KeyboardWalk::KeyboardWalk(DemoProgram& program, qui::Window& window, std::string place)
    : program_(program), window_(window), place_(std::move(place)), input_(input_with_frames(program, window)) {
    program_.settle();
    if (const qui::Element* layer = window_.top_layer()) scope_ = layer->global_id();
    note_pressables();
}

void KeyboardWalk::press(const std::string& key) {
    ++presses_;
    input_.key(key);
}

void KeyboardWalk::note_pressables() {
    const qui::Element* scope = scope_.empty() ? nullptr : find_in_frame(window_, scope_);
    const qui::Element* top = window_.top_layer();
    if (scope != top) return;  // a layer over the place's own: its items are not the place's
    if (scope) return note_in(*scope);
    for (const qui::Element* layer : window_.paint_layers()) note_in(*layer);
}

void KeyboardWalk::note_in(const qui::Element& element) {
    const qui::Style& s = element.style();
    if (s.display == qui::Display::None || s.opacity <= 0) return;
    const qui::Interactivity* inter = element.interactivity_if_any();
    if (inter && inter->inert) return;
    const QRectF shows = element.geometry().clip;
    const bool pressable = qui::is_pressable(element) && !inter->accessible.disabled && !inter->layer &&
                           inter->focusability != qui::Focusability::NotFocusable;
    // Scrolled out of view it is noted when the walk's scrolling shows it.
    if (pressable && !shows.isEmpty() && qui::click_reaches(element, shows.center(), window_)) {
        const auto& parts = qui::inline_parts_of(element);
        for (std::size_t i = 0; i < parts.size(); ++i)
            pressables_.try_emplace({element.global_id(), static_cast<int>(i)}, named(element, &parts[i], window_));
        if (parts.empty()) pressables_.try_emplace({element.global_id(), -1}, named(element, nullptr, window_));
    }
    for (const auto& child : element.child_elements())
        if (!child->deferred_priority()) note_in(*child);
}

void KeyboardWalk::note_focus() {
    const qui::Element* e = window_.focused_element();
    if (!e) return;
    reached_.insert({e->global_id(), part_index(*e, window_.focused_part())});
    for (const qui::Element* a = e; a; a = a->parent()) focus_within_.insert(a->global_id());
}

void KeyboardWalk::check_focus(const std::string& step) {
    const std::string where = at() + step + ": ";
    qui::Element* e = window_.focused_element();
    if (!e) return fault(where + "the focus is on nothing drawn");
    const qui::InlinePart* part = window_.focused_part();
    const std::string who = where + named(*e, part, window_) + ": ";
    const QRectF box = part ? qui::inline_part_bounds(*e, *part) : e->bounds();
    const QRectF shows = part ? qui::inline_part_visible_rect(*e, *part) : e->geometry().clip;
    if (shows.isEmpty()) return fault(who + "focused but not drawn (out of its viewport)");
    if (opacity_of(*e) < kVisible) return fault(who + "focused but faded out");
    const qui::Element* viewport = viewport_of(*e);
    const QRectF room = viewport ? viewport->geometry().clip : QRectF(QPointF(), window_.size());
    const bool fits = box.width() <= room.width() + kSlack && box.height() <= room.height() + kSlack;
    if (fits && !shows.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(box))
        fault(who + "cut by " + (viewport ? named(*viewport, nullptr, window_) : "the window") + " (shows " +
              std::to_string(int(shows.width())) + "x" + std::to_string(int(shows.height())) + " of " +
              std::to_string(int(box.width())) + "x" + std::to_string(int(box.height())) + ")");
    // The middle and, just inside, the top and bottom of what shows: a strip over one edge of a control
    // covers it too (a pane focused as a whole, ringed inside, may lie under a title strip at its top).
    const double inset = std::min(2.0, shows.height() / 4);
    std::vector<QPointF> points{shows.center()};
    if (!e->interactivity_if_any()->focus_ring_inset)
        points.insert(points.end(), {QPointF(shows.center().x(), shows.top() + inset),
                                     QPointF(shows.center().x(), shows.bottom() - inset)});
    for (const QPointF point : points)
        if (!qui::click_reaches(*e, point, window_)) {
            fault(who + "under " + press_target_at(window_, point));
            break;
        }
    if (const qui::Element* layer = holding_layer(window_); layer && !qui::is_inside(e, layer))
        fault(who + "behind the open layer " + named(*layer, nullptr, window_));
    if (!part && !qui::is_focus_stop(*e)) {
        // An open layer or a container the keys scrolled takes the keys as a whole.
        if (!is_layer(*e) && !scrolls(*e)) fault(who + "the focus rests on no control: nothing shows where it is");
        return;
    }
    if (qui::is_text_input(*e) && !part) return;  // a text input draws a ring of its own
    const auto& ring = window_.focus_ring();
    if (!ring) fault(who + "draws no focus ring");
    else if ((ring->bounds & ring->clip).isEmpty()) fault(who + "focus ring out of sight");
}

// Home, then the forward arrow to the end, then End and the backward arrow back to the start, which must
// meet the same members in turn.
void KeyboardWalk::walk_arrow_group(const qui::Element& group) {
    const bool vertical = group.interactivity_if_any()->arrow_group->axis == qui::ArrowAxis::Vertical;
    const std::string name = "the arrows in " + named(group, nullptr, window_);
    const auto focused_id = [this] {
        const qui::Element* e = window_.focused_element();
        return e ? e->global_id() : std::string();
    };
    std::vector<std::string> met;
    for (std::string key = "home"; presses_ < kMostPresses; key = vertical ? "down" : "right") {
        press(key);
        const std::string id = focused_id();
        if (id.empty() || std::find(met.begin(), met.end(), id) != met.end()) break;  // at the end, or round
        met.push_back(id);
        check_focus(name);
        note_focus();
        note_pressables();
    }
    press("end");
    for (std::size_t i = met.size(); i-- > 0 && presses_ < kMostPresses;) {
        if (focused_id() != met[i]) {
            const qui::Element* e = window_.focused_element();
            const qui::Element* wanted = find_in_frame(window_, met[i]);
            return fault(at() + name + ": going back, the focus comes to " + (e ? named(*e, nullptr, window_) : "nothing") +
                         ", not " + (wanted ? named(*wanted, nullptr, window_) : met[i]));
        }
        if (i > 0) press(vertical ? "up" : "left");
    }
}

void KeyboardWalk::open_and_close(const std::string& key, const std::string& what) {
    const qui::Element* before = window_.top_layer();
    const std::string under = before ? before->global_id() : "";
    const std::string under_name = before ? named(*before, nullptr, window_) : "";
    press(key);
    const qui::Element* opened = window_.top_layer();
    if (!opened || opened->global_id() == under) return;  // nothing opened over the place
    check_focus(what + " open");
    press("escape");
    const qui::Element* after = window_.top_layer();
    if (after && after->global_id() != under) return fault(at() + "Escape leaves " + what + " open");
    if (!under.empty() && !after) return fault(at() + "Escape in " + what + " closes " + under_name + " under it too");
    check_focus("after " + what + " closed");
}

// The menu behind a focused trigger, and the context menu of the first of each kind of element that offers one.
void KeyboardWalk::try_layers_of_focus() {
    const qui::Element* e = window_.focused_element();
    if (!e) return;
    if (is_menu_trigger(*e) && opened_.insert(nearest_id(*e)).second)
        open_and_close("enter", "the menu of " + named(*e, nullptr, window_));
    e = window_.focused_element();
    if (!e) return;
    if (const qui::Element* holder = context_menu_holder(*e, window_.top_layer());
        holder && opened_.insert("context " + kind_of(nearest_id(*holder))).second)
        open_and_close("shift-f10", "the context menu of " + named(*holder, nullptr, window_));
}

void KeyboardWalk::close_own_layer() {
    if (scope_.empty() || !find_in_frame(window_, scope_)) return;
    const std::string name = named(*find_in_frame(window_, scope_), nullptr, window_);
    press("escape");
    if (find_in_frame(window_, scope_)) return;  // a place that Escape does not close (a modal question)
    check_focus("after " + name + " closed");
}

std::string KeyboardWalk::walk() {
    program_.settle();
    note_pressables();
    std::optional<Stop> first;
    while (presses_ < kMostPresses && (scope_.empty() || find_in_frame(window_, scope_))) {
        press("tab");
        check_focus("Tab");
        note_focus();
        note_pressables();
        qui::Element* e = window_.focused_element();
        if (!e) continue;
        qui::Element* scope = scope_.empty() ? window_.root_element() : find_in_frame(window_, scope_);
        qui::Element* group = scope ? qui::arrow_group_of(e, scope) : nullptr;
        // An arrow group is one stop of the round.
        const Stop stop = group ? Stop{group->global_id(), -2}
                                : Stop{e->global_id(), part_index(*e, window_.focused_part())};
        if (!first) first = stop;
        else if (stop == *first) break;
        if (group && opened_.insert("group " + group->global_id()).second) walk_arrow_group(*group);
        try_layers_of_focus();
    }
    if (presses_ >= kMostPresses) fault(at() + "Tab does not come round in " + std::to_string(kMostPresses) + " presses");
    if (&window_ == &program_.main()) open_and_close("ctrl-k", "the palette");
    close_own_layer();
    std::string out;
    for (const std::string& f : faults_) out += "\n  " + f;
    return out + unreached();
}

std::string KeyboardWalk::unreached() const {
    std::string out;
    for (const auto& [stop, name] : pressables_) {
        if (reached_.contains(stop)) continue;
        // A control that frames a text input is reached through it.
        if (stop.part < 0 && focus_within_.contains(stop.global_id)) {
            const qui::Element* e = find_in_frame(window_, stop.global_id);
            if (!e || !qui::is_focus_stop(*e)) continue;
        }
        out += "\n  " + at() + name + ": Tab never reaches it";
    }
    return out;
}

}  // namespace quillery::testing
