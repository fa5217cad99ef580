#pragma once

#include "qui/element.h"
#include "qui/focus_ring.h"
#include "qui/input_handler.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QBackingStore;
class QPainter;
class QWindow;
class QKeyEvent;
class QInputMethodEvent;
class QInputMethodQueryEvent;

namespace qui {

class NativeSurface;
class LayoutPass;
class LayoutCache;
class DamageTracker;
class ScrollBars;
struct InlinePart;
class PaintContext;

enum class WindowKind { Normal, Dialog, Banner };

struct WindowOptions {
    QString title;
    QSize size{1080, 640};
    QSize minimum_size;
    // The view draws its own title bar.
    bool frameless = false;
    // A banner does not take focus when shown.
    bool focusable = true;
    WindowKind kind = WindowKind::Normal;
    std::optional<QPoint> position;
    // Windows made for tests stay hidden; they are drawn with render_image().
    bool show = true;
};

// Where a deferred overlay or hitbox sits in the painted frame.
struct Hitbox {
    Element* element = nullptr;
    QRectF clip;
};

// Where the last frame's time went, in milliseconds: rendering the views'
// element trees, laying them out (styles, flexbox, placing, hit testing) and
// painting.
struct FrameTimings {
    double render_ms = 0;
    double layout_ms = 0;
    double paint_ms = 0;
};

// A top-level window showing a root view. It re-renders the view when the
// view (or any entity it showed) notifies, lays the tree out, paints it and
// routes input to the elements of the last frame.
class Window {
public:
    using Clock = std::chrono::steady_clock;

    Window(AnyView root, WindowOptions options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const AnyView& root_view() const { return root_; }
    QWindow* native_window() const;
    QSizeF size() const { return size_; }
    void resize(QSize size);
    double device_pixel_ratio() const;

    // Frames
    void notify();
    bool is_dirty() const { return dirty_; }
    // Renders, lays out and prepares hit testing for the next frame.
    void draw();
    void paint(QPainter& painter);
    // Paints the next frame into a platform window's backing store, which
    // keeps its pixels: only what changed is repainted, then flushed to the
    // screen with `exposed`.
    void paint_backing_store(QBackingStore& store, const QRegion& exposed);
    // What the last paint that changed pixels repainted.
    const QRegion& last_repainted_region() const { return last_repainted_; }
    // Draws a frame (if needed) into an image with the given pixel ratio.
    QImage render_image(double device_pixel_ratio = 1.0);
    void request_animation_frame() { animation_requested_ = true; }
    bool animation_requested() const { return animation_requested_; }
    std::uint64_t frame_number() const { return frame_number_; }
    const FrameTimings& last_frame_timings() const { return timings_; }
    // Rendering done by the layout pass (views and components met in the tree).
    void add_render_time(Clock::duration spent) { slot_render_time_ += spent; }
    // The flexbox nodes kept from frame to frame.
    LayoutCache& layout_cache() { return *layout_cache_; }

    // State kept across frames under a key, while something keeps using it.
    template <class T, class Init>
    std::shared_ptr<T> element_state(const std::string& key, Init&& init) {
        auto& slot = states_[key];
        slot.used_frame = frame_number_;
        if (!slot.value || slot.type != std::type_index(typeid(T))) {
            std::shared_ptr<T> made = init();
            slot.value = made;
            slot.type = std::type_index(typeid(T));
            if constexpr (std::is_base_of_v<EntityBase, T>) slot.entity_id = made->entity_id();
        }
        return std::static_pointer_cast<T>(slot.value);
    }
    bool has_element_state(const std::string& key) const { return states_.contains(key); }
    // Whether the last frame showed or holds this entity.
    bool shows_entity(std::uint64_t entity_id) const;
    void record_rendered_view(std::uint64_t entity_id) { rendered_views_.insert(entity_id); }

    // Focus
    void focus(const FocusHandle& handle);
    void blur();
    std::optional<FocusHandle> focused() const { return focused_; }
    bool focus_contains(const FocusHandle& outer) const;
    // Tab and Shift+Tab: the next stop in reading order, inside the open layer.
    void focus_next();
    void focus_previous();
    // Every Tab stop can take the focus, with a FocusHandle of its own or not.
    FocusHandle focus_handle_of(const Element& element);
    Element* focused_element() const;
    // The link of the focused text that holds the focus, if one does.
    const InlinePart* focused_part() const;
    bool is_focused_element(const Element& element) const;
    // Whether the focus came from the keyboard (Tab, arrows, a key handler,
    // a screen reader) since the last mouse press: only then it shows a ring.
    bool focus_visible() const { return focus_visible_; }
    void focus_by_keyboard(const FocusHandle& handle);
    // From an action run by a key binding: once it returns, the key goes on
    // to the bindings of the key contexts around the one that ran it.
    void let_key_continue() { key_continues_ = true; }
    // The topmost open layer of the last frame (keyboard_options.h).
    Element* top_layer() const { return frame_layers_.empty() ? nullptr : frame_layers_.back(); }
    // Dismisses every open layer, the topmost first, as Escape would: before
    // a command that changes what lies under them.
    void dismiss_open_layers();
    // Where the last frame draws the focus ring.
    const std::optional<FocusRing>& focus_ring() const { return focus_ring_; }

    // Input, from the platform window or from tests.
    // The platform's time of the press, when it gives one, counts clicks.
    void dispatch_mouse_down(const MouseDownEvent& event,
                             std::optional<std::chrono::milliseconds> platform_time = std::nullopt);
    void dispatch_mouse_up(const MouseUpEvent& event);
    void dispatch_mouse_move(const MouseMoveEvent& event);
    void dispatch_mouse_exit();
    void dispatch_scroll(const ScrollWheelEvent& event);
    // Returns whether something handled the key.
    bool dispatch_key_down(const KeyDownEvent& event);
    void dispatch_key_up(const Keystroke& keystroke);
    void dispatch_text(const QString& text);
    bool dispatch_action(const Action& action);
    bool is_action_available(const std::string& name) const;
    // Whether an action would find a handler from that focus (none: the root).
    bool is_action_available_at(const std::string& name, const std::optional<FocusHandle>& focus) const;
    void dispatch_file_drop(QPointF position, const QStringList& paths);
    // From the platform window.
    void handle_platform_resize(QSizeF size);
    void handle_input_method_event(QInputMethodEvent& event);
    void handle_input_method_query(QInputMethodQueryEvent& event);
    // Inside a listener: keeps the event from reaching further listeners.
    void stop_propagation() { propagation_stopped_ = true; }
    QPointF mouse_position() const { return mouse_position_; }

    // Interaction state of the last frame, by element global id.
    bool is_hovered(const std::string& global_id) const { return hovered_.contains(global_id); }
    bool is_pressed(const std::string& global_id) const { return mouse_down_ && pressed_.contains(global_id); }
    bool is_dragging() const { return drag_.has_value(); }
    // Whether the element is where the drag in progress would drop now.
    bool is_drag_target(const std::string& global_id) const {
        return drag_ && drag_->started && !drag_->target_id.empty() && drag_->target_id == global_id;
    }

    // Text input
    void set_input_handler(const FocusHandle& handle, std::shared_ptr<InputHandler> handler);
    InputHandler* input_handler() const;

    // Queries on the last frame
    Element* find_element(const std::string& id) const;
    std::optional<QRectF> bounds_of(const std::string& id) const;
    const std::vector<Hitbox>& hitboxes() const { return hitboxes_; }
    Element* root_element() const { return frame_root_.get(); }
    // The frame's layers in the order they are painted: the root, the
    // deferred overlays, the tooltip and the drag preview.
    std::vector<Element*> paint_layers() const;
    std::vector<std::string> context_stack() const;

    // Platform window controls
    void set_title(const QString& title);
    QString title() const;
    void minimize();
    void toggle_maximize();
    bool is_maximized() const;
    void close();
    void activate();
    void start_system_move();
    void start_system_resize(Qt::Edges edges);
    // What a double click on a custom title bar does: maximise or restore.
    void titlebar_double_click() { toggle_maximize(); }
    QSize display_size() const;
    std::function<void()> on_close;
    // Asked before the platform closes the window; false keeps it open.
    std::function<bool()> should_close;
    // Whether files dragged from outside the program are over the window.
    bool external_drag_over() const { return external_drag_over_; }
    void set_external_drag_over(bool over);
    // Sees every key press (first, before any listener; true consumes it) and
    // release, modifier keys alone included: the menu bar's Alt and F10.
    std::function<bool(const Keystroke& keystroke, bool pressed)> key_observer;

    // The overlay scroll bars of the window's scroll containers.
    const ScrollBars& scroll_bars() const { return *scroll_bars_; }

    // Painting support for elements.
    void add_hitbox(Element* element, QRectF clip) { hitboxes_.push_back({element, clip}); }
    void defer(Element* element, int priority) { deferred_.push_back({priority, deferred_.size(), element}); }
    double frame_opacity() const;

private:
    friend class NativeSurface;
    struct StateSlot {
        std::shared_ptr<void> value;
        std::type_index type = std::type_index(typeid(void));
        std::uint64_t used_frame = 0;
        std::optional<std::uint64_t> entity_id;
    };
    struct Deferred {
        int priority;
        std::size_t order;
        Element* element;
    };
    struct DragState {
        std::any payload;
        QPointF start;
        bool started = false;
        AnyElement preview;
        std::string source_id;
        // The global id of the element the drag would drop on in the last frame.
        std::string target_id;
    };

    void schedule_frame();
    // Renders the root view (adding the time to `render_time`), lays the
    // tree out and collects its hitboxes; returns the layout pass number.
    std::uint64_t build_frame(Clock::duration& render_time);
    void collect_frame();
    void collect_element(Element& element);
    void register_ids(Element& element);
    // Draws the frame if needed and gives the part of `target` to repaint:
    // only the damage when the target keeps the pixels this window painted
    // into it last, otherwise (unset) all of it.
    std::optional<QRegion> begin_paint(const void* target, QSize target_size, bool target_keeps_pixels);
    void end_paint(QRegion repainted);
    // Paints the frame, or only `damage` of it over the last frame's pixels.
    void paint_frame(QPainter& painter, double device_pixel_ratio, const std::optional<QRegion>& damage = std::nullopt);
    void layout_overlay_layers(LayoutPass& pass);
    std::vector<Element*> hit_path(QPointF position) const;
    // The global ids of the elements under the pointer in the last frame.
    std::unordered_set<std::string> hovered_at(QPointF position) const;
    std::vector<Element*> focus_path() const;
    std::vector<Element*> focus_path_of(const std::optional<FocusHandle>& focus) const;
    void run_key_listeners(const std::vector<Element*>& elements, DispatchPhase phase, const KeyDownEvent& event);

    // Keyboard focus, layers and key routing (keyboard_focus.cpp, layers.cpp,
    // key_routing.cpp, focus_ring.cpp).
    struct LayerRecord {
        std::string global_id;
        std::optional<FocusHandle> restore;
        std::optional<FocusHandle> last_inside;
    };
    enum class BindingOutcome { None, Handled, Blocked };
    Element* element_of_focus(std::uint64_t focus_id) const;
    void forget_implicit_focus();
    // From a mouse press: the focus stops showing, and Tab goes on from there.
    void note_pointer_press(QPointF position);
    void move_focus(bool forward);
    // Both act on the element the keys go to: the focused one, or the open layer.
    bool move_in_arrow_group(const KeyDownEvent& event, Element* target);
    bool press_focused(const KeyDownEvent& event, Element* target);
    // The elements keys go to: the focus path, or the path to the topmost
    // layer while the focus lies outside it.
    std::vector<Element*> key_path() const;
    BindingOutcome run_key_bindings(const KeyDownEvent& event, bool& continued);
    // Runs the action's handler on the path, unless a layer holds it back.
    // `by_key`: a key binding asks, which a layer over the handler always holds back.
    BindingOutcome run_action(const Action& action, const std::vector<Element*>& path, bool by_key = false);
    bool action_blocked(const std::string& name, const Element* handler, const Element* layer, bool by_key = false) const;
    // For an action named in ActionsDismissingLayers: dismisses the topmost layer.
    bool dismiss_top_layer_for(const std::string& action);
    bool handle_unbound_key(const KeyDownEvent& event, const std::shared_ptr<const LayerOptions>& layer,
                            BindingOutcome outcome, bool continued);
    // Shift+F10 or the Menu key: the context menu of the focused element (context_menu_key.cpp).
    bool open_context_menu_by_key(const KeyDownEvent& event);
    // Draws a frame a change is waiting for before a key or text is dispatched.
    void draw_before_input();
    // After a frame is built: brings the keyboard's focus into view.
    bool reveal_focus();
    // After a frame is built: a focus no longer drawn goes to what is drawn;
    // one keys scrolled out of view, to the container they scrolled (focus_keeping.cpp).
    void keep_focus_drawn();
    // Focuses a drawn stop inside `place` (an earlier focus there, else the
    // first in view); false when there is none.
    bool hand_focus_within(Element& place);
    void remember_focus_trail();
    // Before a key acts on the focused element: it comes into view.
    void reveal_focus_if_hidden();
    // The scroll keys (scroll_keys.cpp): the container around the focus,
    // before the bindings; one inside the focus or under the pointer, after.
    bool scroll_around_focus_by_key(const KeyDownEvent& event);
    bool scroll_near_focus_by_key(const KeyDownEvent& event);
    bool binding_claims_key_inside(const Keystroke& keystroke, const Element& scroller) const;
    void update_layers();
    void update_focus_ring();
    void paint_focus_ring(PaintContext& context, std::size_t layer) const;
    struct PressTime {
        std::chrono::milliseconds time;
        bool from_platform = false;
    };
    bool follows_last_press(const MouseDownEvent& press, const PressTime& at) const;
    Element* drop_target_in(const std::vector<Element*>& path, const std::any& payload) const;
    void drop_on(const std::vector<Element*>& path, const std::any& payload);
    void update_drag_target();
    void update_hover(QPointF position);
    void update_cursor();
    void fire_focus_change(const std::optional<FocusHandle>& before);
    // Has the input method read the hints again when the focused input's changed.
    void refresh_input_method_hints();
    AnyElement build_tooltip_layer();
    // A menu or popover opened over the tooltip hides it (unless the
    // tooltip's element lies inside that overlay).
    void drop_tooltip_under_overlays();
    void sweep_element_state();

    AnyView root_;
    WindowOptions options_;
    std::unique_ptr<NativeSurface> surface_;
    std::unique_ptr<LayoutCache> layout_cache_;
    std::unique_ptr<DamageTracker> damage_;
    // The overlay scroll bars, which take the pointer over them.
    friend class ScrollBars;
    std::unique_ptr<ScrollBars> scroll_bars_;
    // The target of the last paint(), which keeps its pixels until the next.
    const void* painted_target_ = nullptr;
    QSize painted_target_size_;
    QRegion last_repainted_;
    QSizeF size_;
    bool dirty_ = true;
    bool frame_scheduled_ = false;
    bool animation_requested_ = false;
    bool in_draw_ = false;
    std::uint64_t frame_number_ = 1;
    FrameTimings timings_;
    Clock::duration slot_render_time_{};

    std::unordered_map<std::string, StateSlot> states_;
    std::unordered_set<std::uint64_t> rendered_views_;

    AnyElement frame_root_;
    AnyElement tooltip_root_;
    AnyElement drag_preview_root_;
    std::vector<Hitbox> hitboxes_;
    std::vector<Deferred> deferred_;
    // Keyed by views of the frame's own ids: cleared before its elements go.
    std::unordered_map<std::string_view, Element*> by_id_;
    std::unordered_map<std::uint64_t, Element*> by_focus_;
    std::unordered_map<std::string_view, Element*> by_global_id_;
    std::function<AnyView(Window&)> tooltip_builder_;
    QPointF tooltip_anchor_;

    QPointF mouse_position_{-1, -1};
    bool mouse_inside_ = false;
    bool mouse_down_ = false;
    bool external_drag_over_ = false;
    std::unordered_set<std::string> hovered_;
    std::unordered_set<std::string> pressed_;
    MouseDownEvent last_down_;
    std::optional<PressTime> last_press_time_;
    bool propagation_stopped_ = false;
    std::optional<DragState> drag_;

    std::optional<FocusHandle> focused_;
    // Handles of the stops without one of their own, by global id, and back.
    std::unordered_map<std::string, FocusHandle> implicit_focus_;
    std::unordered_map<std::uint64_t, std::string> implicit_focus_ids_;
    std::deque<FocusHandle> focus_history_;
    // The frame's layers in paint order, and those open since earlier frames.
    std::vector<Element*> frame_layers_;
    std::vector<LayerRecord> open_layers_;
    // Arrow groups by global id: the stop focused in them last.
    std::unordered_map<std::string, std::string> group_focus_;
    std::string tab_start_;
    // The interactive elements around the focus in the last frame that drew
    // it, innermost first, and the container keys scrolled since.
    std::vector<std::string> focus_trail_;
    std::string key_scrolled_;
    // The focus to bring into view once the next frame is laid out.
    std::optional<std::uint64_t> reveal_;
    // While a press goes to the element under the pointer, what it focuses is where the user pressed.
    bool pressing_ = false;
    std::optional<FocusRing> focus_ring_;
    int keys_dispatching_ = 0;
    bool focus_visible_ = false;
    bool key_continues_ = false;
    std::optional<std::uint64_t> input_handler_focus_;
    std::shared_ptr<InputHandler> input_handler_;
    Qt::InputMethodHints reported_hints_ = Qt::ImhNone;

    std::string tooltip_source_;
    Clock::time_point tooltip_since_{};
    bool tooltip_timer_armed_ = false;
    // A press while the pointer rests on the element hides its tooltip until
    // the pointer moves to another element.
    bool tooltip_dismissed_ = false;
};

}  // namespace qui
