#pragma once

#include "qui/accessible_props.h"
#include "qui/action.h"
#include "qui/entity.h"
#include "qui/events.h"
#include "qui/focus.h"
#include "qui/keyboard_options.h"
#include "qui/style.h"

#include <QRectF>
#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class QPainter;

namespace qui {

class Element;
class Window;
class View;
class StyleSetter;
class PaintContext;
class LayoutPass;
struct ScrollState;
struct InlinePart;
using AnyElement = std::unique_ptr<Element>;
using AnyView = std::shared_ptr<View>;
using StyleRefinement = std::function<void(StyleSetter&)>;

// A view renders its element tree from its state on every frame.
class View : public EntityBase {
public:
    virtual AnyElement render(Window& window) = 0;
};

template <class E>
struct Listener {
    DispatchPhase phase = DispatchPhase::Bubble;
    std::optional<MouseButton> button;  // mouse listeners only; unset = any
    std::function<void(const E&, Window&)> fn;
};

// Takes dragged payloads of one type.
struct DropTarget {
    std::function<bool(const std::any&)> accepts;
    std::function<void(const std::any&, Window&)> drop;
};

// What an element does besides being drawn. Allocated only when used.
struct Interactivity {
    std::vector<StyleRefinement> hover_style, active_style, focus_style;
    // While a drag that this element would take is over it.
    std::vector<StyleRefinement> drag_over_style;
    std::vector<std::pair<std::string, StyleRefinement>> group_hover_style;
    std::string group;

    std::vector<Listener<MouseDownEvent>> mouse_down;
    // Presses outside the element's bounds, seen in the capture phase.
    std::vector<std::function<void(const MouseDownEvent&, Window&)>> mouse_down_out;
    std::vector<Listener<MouseUpEvent>> mouse_up;
    std::vector<Listener<MouseMoveEvent>> mouse_move;
    std::vector<Listener<ScrollWheelEvent>> scroll_wheel;
    std::vector<std::function<void(const ClickEvent&, Window&)>> click;
    std::vector<std::function<void(bool, Window&)>> hover;
    std::vector<Listener<KeyDownEvent>> key_down;
    std::vector<std::pair<std::string, std::function<void(const Action&, Window&)>>> actions;

    std::optional<FocusHandle> focus;
    std::optional<int> tab_index;
    std::string key_context;
    std::function<void(Window&)> on_focus, on_blur;
    // Opens the element's context menu from the keyboard (Shift+F10, the Menu
    // key), hung from the given window point.
    std::function<void(QPointF, Window&)> context_menu;

    std::function<AnyView(Window&)> tooltip;

    std::optional<std::any> drag_payload;
    std::function<AnyElement(Window&)> drag_preview;
    std::vector<DropTarget> drop;

    std::shared_ptr<ScrollState> scroll;
    // What the keyboard brings into view in this scroll container stays this
    // far below its top edge: a title strip is drawn over it there.
    double scroll_padding_top = 0;

    // The keyboard's view of the element (keyboard_options.h).
    std::shared_ptr<const LayerOptions> layer;
    std::optional<ArrowGroup> arrow_group;
    Focusability focusability = Focusability::Auto;
    // Nothing inside is a Tab stop (it still takes the pointer).
    bool inert = false;
    // Only keeps clicks from what lies under it: not a control.
    bool blocks_clicks = false;
    // The focus ring is drawn inside the bounds (a list focused as a whole).
    bool focus_ring_inset = false;

    AccessibleRole role = AccessibleRole::None;
    QString accessible_name;
    AccessibleProps accessible;
    // Stretches of a text that are controls of their own (inline_part.h).
    std::shared_ptr<const std::vector<InlinePart>> inline_parts;
};

// Where an element sits in the last frame.
struct ElementGeometry {
    QRectF bounds;          // window coordinates
    QRectF clip;            // visible part (ancestors' clips applied)
};

class Element {
public:
    Element() = default;
    Element(Element&&) = default;
    Element& operator=(Element&&) = default;
    virtual ~Element();

    Style& style() { return style_; }
    const Style& style() const { return style_; }
    const std::string& element_id() const { return id_; }
    void set_element_id(std::string id) { id_ = std::move(id); }
    Interactivity& interactivity();
    const Interactivity* interactivity_if_any() const { return interactivity_.get(); }

    std::vector<AnyElement>& child_elements() { return children_; }
    const std::vector<AnyElement>& child_elements() const { return children_; }
    void add_child(AnyElement child) {
        if (!child) return;
        if (children_.empty()) children_.reserve(4);  // most have a few: one allocation, not three
        children_.push_back(std::move(child));
    }

    // Every frame makes and drops thousands of elements: their memory is
    // kept by size for the next frame's.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

    // Set by the layout pass.
    Element* parent() const { return parent_; }
    const std::string& global_id() const { return global_id_; }
    const ElementGeometry& geometry() const { return geometry_; }
    QRectF bounds() const { return geometry_.bounds; }
    const ResolvedTextStyle& text_style() const { return text_style_; }

    // Leaf elements (text, icons, images) report their natural size for the
    // given constraints; containers return nothing and are sized by flexbox.
    virtual bool measures_itself() const { return false; }
    virtual std::optional<QSizeF> measure(std::optional<double> width, std::optional<double> height);
    // A digest of everything measure() depends on besides the constraints, so
    // an unchanged leaf keeps last frame's measured size; unset (the
    // default) measures it again every frame.
    virtual std::optional<std::uint64_t> layout_fingerprint() const { return std::nullopt; }
    // Called before layout, once the text style and the interaction state are
    // known; animations and lists build their content here.
    virtual void prepare(LayoutPass& pass);
    // Children laid out by the element itself after its bounds are known
    // (anchored overlays, virtual lists) are kept out of the flex tree.
    virtual bool keeps_children_out_of_flow() const { return false; }
    virtual void after_layout(LayoutPass& pass);
    // An overlay: painted (and hit) after the rest of the window, above it,
    // lower priorities first and equal ones in tree order, where its layout
    // put it. Overlays inside an overlay are painted right after it.
    std::optional<int> deferred_priority() const { return deferred_priority_; }
    void set_deferred_priority(int priority) { deferred_priority_ = priority; }
    // A digest of what paint_content() draws (text, icon, picture), so the
    // window repaints only what changed between frames; unset (the default)
    // counts as changed in every frame.
    virtual std::optional<std::uint64_t> content_fingerprint() const { return std::nullopt; }
    // Whether this is exactly a T, not a subclass that may draw or measure
    // more than T's fingerprints know of.
    template <class T>
    bool is_exactly() const {
        return typeid(*this) == typeid(T);
    }
    // Where the element's own painting can reach (text may run past its box).
    virtual QRectF painted_area() { return bounds(); }
    // Where the element and its descendants paint in the last frame.
    const QRectF& paint_extent() const { return paint_extent_; }
    virtual void paint(PaintContext& context);
    // Draws what lies between the element's background and its children.
    virtual void paint_content(PaintContext& context);

    QString debug_name() const;
    // A component or view added as a child renders when the layout pass
    // reaches it, with the window being drawn; until then it stands in the
    // tree as a render slot.
    virtual bool is_render_slot() const { return false; }
    virtual AnyElement render_slot(Window& window);
    // Runs just before the element is laid out, after its interaction styles
    // were applied (animations adjust the element here).
    void add_before_layout(std::function<void(Element&, Window&)> hook) { before_layout_.push_back(std::move(hook)); }

protected:
    void paint_children(PaintContext& context);

private:
    friend class LayoutEngine;
    friend class LayoutPass;
    friend class DamageTracker;
    std::string id_;
    Style style_;
    std::unique_ptr<Interactivity> interactivity_;
    std::vector<AnyElement> children_;
    std::vector<std::function<void(Element&, Window&)>> before_layout_;
    std::optional<int> deferred_priority_;

    Element* parent_ = nullptr;
    std::string global_id_;
    ElementGeometry geometry_;
    QRectF paint_extent_;
    ResolvedTextStyle text_style_;
    TextStyle inherited_text_;
};

// Turning child values into elements.
AnyElement into_element(AnyElement element);
AnyElement into_element(const QString& text);
AnyElement into_element(const char* text);
AnyElement into_element(const std::string& text);
AnyElement render_view(const AnyView& view);

template <class T>
concept ElementValue = std::derived_from<std::decay_t<T>, Element>;

// A value with `AnyElement render(Window&)` (buttons and other kit pieces).
template <class T>
concept Component = requires(T t, Window& w) {
    { t.render(w) } -> std::convertible_to<AnyElement>;
} && !std::derived_from<std::decay_t<T>, Element> && !std::derived_from<std::decay_t<T>, View>;

// Stands in the tree for a component until the layout pass renders it.
template <class C>
class ComponentSlot final : public Element {
public:
    explicit ComponentSlot(C component) : component_(std::move(component)) {}
    bool is_render_slot() const override { return true; }
    AnyElement render_slot(Window& window) override { return AnyElement(std::move(component_).render(window)); }

private:
    C component_;
};

template <ElementValue E>
AnyElement into_element(E&& element) {
    return std::make_unique<std::decay_t<E>>(std::forward<E>(element));
}

template <class V>
    requires std::derived_from<V, View>
AnyElement into_element(const Entity<V>& view) {
    return render_view(view.shared());
}

template <class V>
    requires std::derived_from<V, View>
AnyElement into_element(const std::shared_ptr<V>& view) {
    return render_view(view);
}

template <Component C>
AnyElement into_element(C&& component) {
    using Slot = ComponentSlot<std::decay_t<C>>;
    return std::make_unique<Slot>(std::decay_t<C>(std::forward<C>(component)));
}

template <class T>
AnyElement into_element(std::optional<T>&& maybe) {
    if (!maybe) return nullptr;
    return into_element(std::move(*maybe));
}

}  // namespace qui
