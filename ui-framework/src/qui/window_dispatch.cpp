#include "qui/app.h"
#include "qui/focus_order.h"
#include "qui/layout.h"
#include "qui/scroll_bar.h"
#include "qui/window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace qui {

namespace {

constexpr double kDragThreshold = 4;

Qt::CursorShape to_qt(Cursor c) {
    switch (c) {
    case Cursor::Default: return Qt::ArrowCursor;
    case Cursor::Pointer: return Qt::PointingHandCursor;
    case Cursor::Text: return Qt::IBeamCursor;
    case Cursor::Move: return Qt::SizeAllCursor;
    case Cursor::ResizeColumn: return Qt::SplitHCursor;
    case Cursor::ResizeRow: return Qt::SplitVCursor;
    case Cursor::NotAllowed: return Qt::ForbiddenCursor;
    case Cursor::Grab: return Qt::OpenHandCursor;
    case Cursor::Grabbing: return Qt::ClosedHandCursor;
    }
    return Qt::ArrowCursor;
}

template <class E>
bool button_matches(const Listener<E>& l, MouseButton b) {
    return !l.button || *l.button == b;
}

}  // namespace

std::vector<Element*> Window::hit_path(QPointF position) const {
    std::vector<Element*> path;
    for (auto it = hitboxes_.rbegin(); it != hitboxes_.rend(); ++it) {
        if (!it->clip.contains(position)) continue;
        for (Element* e = it->element; e; e = e->parent())
            if (e->geometry().clip.contains(position) || e == it->element) path.push_back(e);
        break;
    }
    return path;
}

std::vector<Element*> Window::focus_path() const { return focus_path_of(focused_); }

std::vector<Element*> Window::focus_path_of(const std::optional<FocusHandle>& focus) const {
    std::vector<Element*> path;
    Element* start = nullptr;
    if (focus) start = element_of_focus(focus->id());
    // Without focus, keys go to the root view's own element.
    if (!start && frame_root_)
        start = frame_root_->child_elements().empty() ? frame_root_.get() : frame_root_->child_elements().front().get();
    for (Element* e = start; e; e = e->parent()) path.push_back(e);
    std::reverse(path.begin(), path.end());
    return path;
}

std::unordered_set<std::string> Window::hovered_at(QPointF position) const {
    std::unordered_set<std::string> ids;
    if (mouse_inside_)
        for (Element* e : hit_path(position)) ids.insert(e->global_id());
    return ids;
}

void Window::update_hover(QPointF position) {
    const auto path = mouse_inside_ ? hit_path(position) : std::vector<Element*>{};
    std::unordered_set<std::string> now_hovered = hovered_at(position);
    if (now_hovered == hovered_) return;
    const auto before = std::exchange(hovered_, now_hovered);
    for (const auto& id : before) {
        if (now_hovered.contains(id)) continue;
        auto it = by_global_id_.find(id);
        if (it == by_global_id_.end()) continue;
        for (auto& fn : it->second->interactivity().hover) fn(false, *this);
    }
    // The innermost element with a tooltip owns the tooltip.
    std::function<AnyView(Window&)> tooltip;
    std::string tooltip_source;
    for (Element* e : path) {
        if (!before.contains(e->global_id()))
            if (const auto* inter = e->interactivity_if_any())
                for (auto& fn : inter->hover) fn(true, *this);
        if (!tooltip) {
            if (const auto* inter = e->interactivity_if_any(); inter && inter->tooltip) {
                tooltip = inter->tooltip;
                tooltip_source = e->global_id();
            }
        }
    }
    if (tooltip_source != tooltip_source_) {
        tooltip_source_ = tooltip_source;
        tooltip_dismissed_ = false;
        tooltip_builder_ = tooltip;
        tooltip_since_ = App::get().clock().now();
        tooltip_anchor_ = position;
    }
    update_cursor();
    notify();
}

void Window::update_cursor() {
    auto* w = native_window();
    if (!w) return;
    const auto cursor = [this] {
        // A scroll bar is a control over whatever lies under it.
        if (scroll_bars_->bar_at(mouse_position_)) return Cursor::Pointer;
        for (Element* e : hit_path(mouse_position_))
            if (e->style().cursor) return *e->style().cursor;
        return Cursor::Default;
    };
    w->setCursor(QCursor(to_qt(cursor())));
}

// Whether a press continues the clicks before it, by the platform's
// double-click time and distance. The platform's times and the window's own
// clock do not compare.
bool Window::follows_last_press(const MouseDownEvent& press, const PressTime& at) const {
    if (!last_press_time_ || press.button != last_down_.button || at.from_platform != last_press_time_->from_platform)
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = press.position - last_down_.position;
    return at.time - last_press_time_->time < std::chrono::milliseconds(hints->mouseDoubleClickInterval()) &&
           std::hypot(moved.x(), moved.y()) <= hints->mouseDoubleClickDistance();
}

void Window::dispatch_mouse_down(const MouseDownEvent& input, std::optional<std::chrono::milliseconds> platform_time) {
    note_pointer_press(input.position);
    mouse_position_ = input.position;
    mouse_inside_ = true;
    update_hover(input.position);
    if (!tooltip_source_.empty()) tooltip_dismissed_ = true;
    const PressTime at = platform_time ? PressTime{*platform_time, true}
                                       : PressTime{std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       Clock::now().time_since_epoch()),
                                                   false};
    MouseDownEvent event = input;
    event.click_count = follows_last_press(input, at) ? last_down_.click_count + 1 : 1;
    last_down_ = event;
    last_press_time_ = at;

    const auto path = hit_path(event.position);
    propagation_stopped_ = false;
    const auto boxes = hitboxes_;
    const struct Pressing {
        bool& flag;
        explicit Pressing(bool& f) : flag(f) { flag = true; }
        ~Pressing() { flag = false; }
    } pressing{pressing_};
    for (const auto& hb : boxes) {
        auto* inter = hb.element->interactivity_if_any();
        if (!inter) continue;
        for (auto& l : inter->mouse_down)
            if (l.phase == DispatchPhase::Capture && !propagation_stopped_) l.fn(event, *this);
        if (!hb.element->bounds().contains(event.position))
            for (auto& fn : inter->mouse_down_out)
                if (!propagation_stopped_) fn(event, *this);
    }
    // Outside presses closed what they close; one on a scroll bar goes no further.
    if (!propagation_stopped_ && scroll_bars_->mouse_down(event)) return;
    for (Element* e : path) {
        if (propagation_stopped_) break;
        if (auto* inter = e->interactivity_if_any())
            for (auto& l : inter->mouse_down)
                if (l.phase == DispatchPhase::Bubble && button_matches(l, event.button) && !propagation_stopped_) l.fn(event, *this);
    }
    mouse_down_ = true;
    pressed_.clear();
    for (Element* e : path) pressed_.insert(e->global_id());
    drag_.reset();
    if (event.button == MouseButton::Left) {
        for (Element* e : path) {
            const auto* inter = e->interactivity_if_any();
            if (inter && inter->drag_payload) {
                drag_ = DragState{*inter->drag_payload, event.position, false, nullptr, e->element_id(), {}};
                break;
            }
        }
    }
    notify();
}

void Window::dispatch_mouse_up(const MouseUpEvent& input) {
    mouse_position_ = input.position;
    if (scroll_bars_->mouse_up(input)) return;
    MouseUpEvent event = input;
    event.click_count = last_down_.click_count;
    const auto path = hit_path(event.position);
    propagation_stopped_ = false;
    const auto boxes = hitboxes_;
    for (const auto& hb : boxes)
        if (auto* inter = hb.element->interactivity_if_any())
            for (auto& l : inter->mouse_up)
                if (l.phase == DispatchPhase::Capture && !propagation_stopped_) l.fn(event, *this);
    for (Element* e : path) {
        if (propagation_stopped_) break;
        if (auto* inter = e->interactivity_if_any())
            for (auto& l : inter->mouse_up)
                if (l.phase == DispatchPhase::Bubble && button_matches(l, event.button) && !propagation_stopped_) l.fn(event, *this);
    }
    propagation_stopped_ = false;
    if (drag_ && drag_->started) {
        drop_on(path, drag_->payload);
    } else if (event.button == MouseButton::Left && mouse_down_) {
        const ClickEvent click{last_down_, event};
        for (Element* e : path) {
            if (propagation_stopped_) break;
            auto* inter = e->interactivity_if_any();
            if (!inter || inter->click.empty() || !pressed_.contains(e->global_id())) continue;
            for (auto& fn : inter->click)
                if (!propagation_stopped_) fn(click, *this);
        }
    }
    mouse_down_ = false;
    pressed_.clear();
    drag_.reset();
    notify();
}

Element* Window::drop_target_in(const std::vector<Element*>& path, const std::any& payload) const {
    for (Element* e : path)
        if (const auto* inter = e->interactivity_if_any())
            for (const auto& target : inter->drop)
                if (target.accepts(payload)) return e;
    return nullptr;
}

void Window::drop_on(const std::vector<Element*>& path, const std::any& payload) {
    Element* target = drop_target_in(path, payload);
    if (!target) return;
    const auto targets = target->interactivity().drop;  // a handler may replace the frame
    for (const auto& t : targets)
        if (t.accepts(payload)) t.drop(payload, *this);
}

void Window::update_drag_target() {
    if (!drag_ || !drag_->started) return;
    const Element* target = mouse_inside_ ? drop_target_in(hit_path(mouse_position_), drag_->payload) : nullptr;
    std::string id = target ? target->global_id() : std::string();
    if (id != drag_->target_id) {
        drag_->target_id = std::move(id);
        notify();
    }
}

void Window::dispatch_mouse_move(const MouseMoveEvent& event) {
    mouse_position_ = event.position;
    mouse_inside_ = true;
    if (scroll_bars_->mouse_move(event)) return;
    if (drag_ && !drag_->started) {
        const QPointF d = event.position - drag_->start;
        if (std::hypot(d.x(), d.y()) > kDragThreshold) drag_->started = true;
    }
    if (drag_ && drag_->started) notify();
    update_hover(event.position);
    update_drag_target();
    const auto path = hit_path(event.position);
    propagation_stopped_ = false;
    const auto boxes = hitboxes_;
    for (const auto& hb : boxes)
        if (auto* inter = hb.element->interactivity_if_any())
            for (auto& l : inter->mouse_move)
                if (l.phase == DispatchPhase::Capture && !propagation_stopped_) l.fn(event, *this);
    for (Element* e : path) {
        if (propagation_stopped_) break;
        if (auto* inter = e->interactivity_if_any())
            for (auto& l : inter->mouse_move)
                if (l.phase == DispatchPhase::Bubble && !propagation_stopped_) l.fn(event, *this);
    }
}

void Window::dispatch_mouse_exit() {
    mouse_inside_ = false;
    scroll_bars_->pointer_left();
    update_hover(mouse_position_);
}

void Window::dispatch_scroll(const ScrollWheelEvent& event) {
    mouse_position_ = event.position;
    const auto path = hit_path(event.position);
    propagation_stopped_ = false;
    for (Element* e : path) {
        if (propagation_stopped_) return;
        if (auto* inter = e->interactivity_if_any())
            for (auto& l : inter->scroll_wheel)
                if (!propagation_stopped_) l.fn(event, *this);
    }
    if (propagation_stopped_) return;
    for (Element* e : path) {
        auto* inter = e->interactivity_if_any();
        if (!inter || !inter->scroll) continue;
        ScrollState& s = *inter->scroll;
        const bool vertical = event.delta.y() != 0 && s.max_offset.y() > 0;
        const bool horizontal = event.delta.x() != 0 && s.max_offset.x() > 0;
        if (!vertical && !horizontal) continue;
        s.scroll_by(event.delta);
        ScrollBars::scrolled(s);
        notify();
        return;
    }
}

namespace {

bool has_key_listeners(const Element& e) {
    const auto* inter = e.interactivity_if_any();
    return inter && !inter->key_down.empty();
}

bool tracks_focus(const Element& e) {
    const auto* inter = e.interactivity_if_any();
    return inter && inter->focus.has_value();
}

// Whether a key pressed in a text input acts there, rather than leaving it
// or being a modifier held for what comes next.
bool acts_on_text(const Keystroke& k) {
    for (const char* away : {"tab", "escape", "alt", "control", "shift", "meta"})
        if (k.key == away) return false;
    return true;
}

// The key listeners of a subtree that holds no focus, innermost first, left
// out: overlays (they get keys on their own) and, unless `take_focusable`,
// what tracks a focus of its own (it gets keys when it is focused).
void collect_idle_listeners(Element& element, bool take_focusable, std::vector<Element*>& out) {
    for (auto& child : element.child_elements()) {
        if (child->deferred_priority() || child->style().display == Display::None) continue;
        if (!take_focusable && tracks_focus(*child)) continue;
        collect_idle_listeners(*child, take_focusable, out);
    }
    if (has_key_listeners(element) && (take_focusable || !tracks_focus(element))) out.push_back(&element);
}

}  // namespace

void Window::run_key_listeners(const std::vector<Element*>& elements, DispatchPhase phase, const KeyDownEvent& event) {
    for (Element* e : elements) {
        if (propagation_stopped_) return;
        auto* inter = e->interactivity_if_any();
        if (!inter) continue;
        // A listener may replace the frame: run copies.
        const auto listeners = inter->key_down;
        for (const auto& l : listeners)
            if (l.phase == phase && !propagation_stopped_) l.fn(event, *this);
    }
}

// Overlays painted above the focused element come first, the topmost first:
// one that does not hold the focus still takes the keys it listens to. Then
// the focus path: capture from the root down, the listeners of what lies
// under the focused element and holds no focus (a view's own handlers), the
// bubble from the focused element up, the arrow keys of a group, Space or
// Enter on a control, and the bindings of its key contexts. Overlays under
// the focused one hear only what none of those took. A listener that stops
// the key ends it. While a layer is open, the keys go to what has the focus
// inside it (or to the layer itself), the listeners around the layer and the
// overlays under it hear nothing, and Tab and Escape stay inside it.
bool Window::dispatch_key_down(const KeyDownEvent& event) {
    if (key_observer && key_observer(event.keystroke, true)) return true;
    draw_before_input();
    ++keys_dispatching_;
    const struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{keys_dispatching_};
    Element* layer = top_layer();
    const auto layer_options = layer ? layer->interactivity_if_any()->layer : nullptr;
    const auto path = key_path();
    if (!path.empty() && is_text_input(*path.back()) && acts_on_text(event.keystroke)) reveal_focus_if_hidden();
    const auto heard_from = layer ? std::find(path.begin(), path.end(), layer) : path.begin();
    const std::vector<Element*> heard(heard_from, path.end());
    Element* focused = path.empty() ? nullptr : path.back();
    propagation_stopped_ = false;
    run_key_listeners(heard, DispatchPhase::Capture, event);
    // The focus lies in the last layer painted that holds it: the root, or an overlay.
    const auto layers = paint_layers();
    std::size_t focus_layer = 0;
    for (std::size_t i = 1; i < layers.size(); ++i)
        if (is_inside(focused, layers[i])) focus_layer = i;
    // The listeners of the overlays from `first` to before `end`, which hold no focus, the topmost first.
    const auto run_overlays = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = end; i-- > first && !propagation_stopped_;) {
            std::vector<Element*> listeners;
            collect_idle_listeners(*layers[i], true, listeners);
            run_key_listeners(listeners, DispatchPhase::Capture, event);
            run_key_listeners(listeners, DispatchPhase::Bubble, event);
        }
    };
    run_overlays(focus_layer + 1, layers.size());
    if (focused && !propagation_stopped_) {
        std::vector<Element*> idle;
        for (auto& child : focused->child_elements())
            if (!child->deferred_priority() && !tracks_focus(*child)) collect_idle_listeners(*child, false, idle);
        run_key_listeners(idle, DispatchPhase::Bubble, event);
    }
    run_key_listeners({heard.rbegin(), heard.rend()}, DispatchPhase::Bubble, event);
    // A listener that took the key changed something: the next key sees it drawn.
    if (propagation_stopped_) {
        notify();
        return true;
    }
    if (!heard.empty() && (move_in_arrow_group(event, heard.back()) || press_focused(event, heard.back()))) return true;
    if (scroll_around_focus_by_key(event)) return true;

    bool continued = false;
    const BindingOutcome outcome = run_key_bindings(event, continued);
    if (handle_unbound_key(event, layer_options, outcome, continued)) return true;
    if (outcome != BindingOutcome::None) return true;
    if (!layer_options) run_overlays(1, focus_layer);
    return propagation_stopped_ || scroll_near_focus_by_key(event);
}

void Window::draw_before_input() {
    // Keys typed faster than frames come (a burst, a paste of keystrokes) act
    // on what the last one left: a closed panel's field no longer takes them.
    if (dirty_ && keys_dispatching_ == 0 && !in_draw_) draw();
}

void Window::dispatch_key_up(const Keystroke& keystroke) {
    if (key_observer) key_observer(keystroke, false);
}

bool Window::dispatch_action(const Action& action) { return run_action(action, key_path()) == BindingOutcome::Handled; }

bool Window::is_action_available(const std::string& name) const { return is_action_available_at(name, focused_); }

bool Window::is_action_available_at(const std::string& name, const std::optional<FocusHandle>& focus) const {
    const auto path = focus_path_of(focus);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (const auto* inter = (*it)->interactivity_if_any())
            for (const auto& [n, fn] : inter->actions)
                if (n == name) return !action_blocked(name, *it, top_layer());
    return App::get().has_global_action(name);
}

void Window::dispatch_text(const QString& text) {
    draw_before_input();
    if (auto* handler = input_handler()) {
        reveal_focus_if_hidden();
        handler->replace_text_in_range(std::nullopt, text);
        notify();
    }
}

void Window::set_external_drag_over(bool over) {
    if (external_drag_over_ == over) return;
    external_drag_over_ = over;
    notify();
}

void Window::dispatch_file_drop(QPointF position, const QStringList& paths) {
    drop_on(hit_path(position), ExternalPaths{paths});
    notify();
}

}  // namespace qui
