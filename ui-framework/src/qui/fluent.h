#pragma once

#include "qui/element.h"
#include "qui/layout.h"

#include <ranges>

namespace qui {

// Fluent style operations shared by every element and by style refinements.
// They apply to a builder that is a temporary (or is moved explicitly) and
// return it as an rvalue, so chains end in child(...) or into_element(...)
// and a builder held in a variable is never moved from by accident:
//     div().p(8).bg(c)                 a chain on a temporary
//     std::move(row).child(x);         adding to a builder kept in `row`
template <class D>
class StyleBuilder {
public:
#define QUI_STYLE_OP(name, params) D&& name params &&
#define QUI_SELF std::move(*this)
#include "qui/style_operations.inc"
#undef QUI_STYLE_OP
#undef QUI_SELF

private:
    template <class Fn>
    D&& set(Fn&& fn) {
        D& self = static_cast<D&>(*this);
        fn(self.style());
        return std::move(self);
    }
};

// A style being refined by a hover, active or focus rule. It only refers to
// the element's style, so its operations chain on it as a plain reference.
class StyleSetter {
public:
    explicit StyleSetter(Style& style) : style_(style) {}
    Style& style() { return style_; }

#define QUI_STYLE_OP(name, params) StyleSetter& name params
#define QUI_SELF (*this)
#include "qui/style_operations.inc"
#undef QUI_STYLE_OP
#undef QUI_SELF

private:
    template <class Fn>
    StyleSetter& set(Fn&& fn) {
        fn(style_);
        return *this;
    }

    Style& style_;
};

// A key listener that takes one keystroke and stops it.
std::function<void(const KeyDownEvent&, Window&)> handle_keystroke(const std::string& keystroke, std::function<void(Window&)> fn);
// A click listener that only stops the click.
std::function<void(const ClickEvent&, Window&)> click_stopper();

// Identity, listeners, focus and keys.
template <class D>
class InteractiveBuilder {
public:
    D&& id(std::string id) && { self().set_element_id(std::move(id)); return me(); }
    D&& hover(StyleRefinement fn) && { self().interactivity().hover_style.push_back(std::move(fn)); return me(); }
    D&& active(StyleRefinement fn) && { self().interactivity().active_style.push_back(std::move(fn)); return me(); }
    D&& focused(StyleRefinement fn) && { self().interactivity().focus_style.push_back(std::move(fn)); return me(); }
    D&& group(std::string name) && { self().interactivity().group = std::move(name); return me(); }
    D&& group_hover(std::string name, StyleRefinement fn) && {
        self().interactivity().group_hover_style.emplace_back(std::move(name), std::move(fn));
        return me();
    }

    D&& on_mouse_down(MouseButton b, std::function<void(const MouseDownEvent&, Window&)> fn) && {
        self().interactivity().mouse_down.push_back({DispatchPhase::Bubble, b, std::move(fn)});
        return me();
    }
    // Every press anywhere in the window, before any other handler.
    D&& capture_any_mouse_down(std::function<void(const MouseDownEvent&, Window&)> fn) && {
        self().interactivity().mouse_down.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    // A press outside the element's bounds, seen in the capture phase so the
    // press still reaches what it hit.
    D&& on_mouse_down_out(std::function<void(const MouseDownEvent&, Window&)> fn) && {
        self().interactivity().mouse_down_out.push_back(std::move(fn));
        return me();
    }
    D&& on_mouse_up(MouseButton b, std::function<void(const MouseUpEvent&, Window&)> fn) && {
        self().interactivity().mouse_up.push_back({DispatchPhase::Bubble, b, std::move(fn)});
        return me();
    }
    D&& capture_any_mouse_up(std::function<void(const MouseUpEvent&, Window&)> fn) && {
        self().interactivity().mouse_up.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_mouse_move(std::function<void(const MouseMoveEvent&, Window&)> fn) && {
        self().interactivity().mouse_move.push_back({DispatchPhase::Bubble, std::nullopt, std::move(fn)});
        return me();
    }
    D&& capture_mouse_move(std::function<void(const MouseMoveEvent&, Window&)> fn) && {
        self().interactivity().mouse_move.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_scroll_wheel(std::function<void(const ScrollWheelEvent&, Window&)> fn) && {
        self().interactivity().scroll_wheel.push_back({DispatchPhase::Bubble, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_click(std::function<void(const ClickEvent&, Window&)> fn) && {
        self().interactivity().click.push_back(std::move(fn));
        return me();
    }
    D&& on_hover(std::function<void(bool, Window&)> fn) && {
        self().interactivity().hover.push_back(std::move(fn));
        return me();
    }
    D&& on_key_down(std::function<void(const KeyDownEvent&, Window&)> fn) && {
        self().interactivity().key_down.push_back({DispatchPhase::Bubble, std::nullopt, std::move(fn)});
        return me();
    }
    // Handles one keystroke ("escape", "ctrl-enter"): runs fn and keeps the
    // key from every other listener and binding.
    D&& on_key(const std::string& keystroke, std::function<void(Window&)> fn) && {
        self().interactivity().key_down.push_back({DispatchPhase::Bubble, std::nullopt, handle_keystroke(keystroke, std::move(fn))});
        return me();
    }
    D&& capture_key_down(std::function<void(const KeyDownEvent&, Window&)> fn) && {
        self().interactivity().key_down.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_action(std::string name, std::function<void(const Action&, Window&)> fn) && {
        self().interactivity().actions.emplace_back(std::move(name), std::move(fn));
        return me();
    }
    D&& key_context(std::string context) && { self().interactivity().key_context = std::move(context); return me(); }
    D&& track_focus(const FocusHandle& handle) && { self().interactivity().focus = handle; return me(); }
    D&& tab_index(int index) && { self().interactivity().tab_index = index; return me(); }
    D&& on_focus(std::function<void(Window&)> fn) && { self().interactivity().on_focus = std::move(fn); return me(); }
    D&& on_blur(std::function<void(Window&)> fn) && { self().interactivity().on_blur = std::move(fn); return me(); }
    D&& on_context_menu(std::function<void(QPointF, Window&)> fn) && { self().interactivity().context_menu = std::move(fn); return me(); }
    D&& tooltip(std::function<AnyView(Window&)> builder) && { self().interactivity().tooltip = std::move(builder); return me(); }

    // Drag and drop of typed payloads inside the window.
    template <class T>
    D&& on_drag(T payload, std::function<AnyElement(Window&)> preview) && {
        self().interactivity().drag_payload = std::any(std::move(payload));
        self().interactivity().drag_preview = std::move(preview);
        return me();
    }
    // Receives payloads of type T; ExternalPaths for files dropped from outside.
    template <class T>
    D&& on_drop(std::function<void(const T&, Window&)> fn) && {
        self().interactivity().drop.push_back(
            {[](const std::any& payload) { return std::any_cast<T>(&payload) != nullptr; },
             [fn = std::move(fn)](const std::any& payload, Window& w) { fn(*std::any_cast<T>(&payload), w); }});
        return me();
    }
    // Styles the element while a drag it would take is over it (hover
    // styles are off while dragging).
    D&& drag_over(StyleRefinement fn) && { self().interactivity().drag_over_style.push_back(std::move(fn)); return me(); }

    D&& track_scroll(const ScrollHandle& handle) && { self().interactivity().scroll = handle.state(); return me(); }
    D&& scroll_padding_top(double px) && { self().interactivity().scroll_padding_top = px; return me(); }

    // Keyboard: a layer that holds the keys while open (the element needs an
    // id), an arrow-key group, the Tab order and the focus ring.
    D&& layer(LayerOptions options) && {
        self().interactivity().layer = std::make_shared<const LayerOptions>(std::move(options));
        return me();
    }
    D&& arrow_group(ArrowAxis axis, bool wrap = false) && { self().interactivity().arrow_group = ArrowGroup{axis, wrap}; return me(); }
    D&& focusable() && { self().interactivity().focusability = Focusability::Focusable; return me(); }
    D&& not_focusable() && { self().interactivity().focusability = Focusability::NotFocusable; return me(); }
    D&& inert() && { self().interactivity().inert = true; return me(); }
    // Swallows clicks so they do not reach what lies beneath.
    D&& block_clicks() && {
        self().interactivity().blocks_clicks = true;
        self().interactivity().click.push_back(click_stopper());
        return me();
    }
    D&& focus_ring_inset() && { self().interactivity().focus_ring_inset = true; return me(); }

    D&& role(AccessibleRole r) && { self().interactivity().role = r; return me(); }
    D&& accessible_name(QString name) && { self().interactivity().accessible_name = std::move(name); return me(); }
    D&& accessible_description(QString text) && { self().interactivity().accessible.description = std::move(text); return me(); }
    D&& accessible_checked(bool on) && { self().interactivity().accessible.checked = on; return me(); }
    D&& accessible_selected(bool on) && { self().interactivity().accessible.selected = on; return me(); }
    D&& accessible_expanded(bool open) && { self().interactivity().accessible.expanded = open; return me(); }
    D&& accessible_disabled(bool off) && { self().interactivity().accessible.disabled = off; return me(); }
    D&& accessible_text(std::shared_ptr<AccessibleText> text) && { self().interactivity().accessible.text = std::move(text); return me(); }
    // Links among the words of a text (inline_part.h); shared, so that each
    // keeps its focus from frame to frame.
    D&& inline_parts(std::shared_ptr<const std::vector<InlinePart>> parts) && {
        self().interactivity().inline_parts = std::move(parts);
        return me();
    }

private:
    D& self() { return static_cast<D&>(*this); }
    D&& me() { return std::move(self()); }
};

template <class D>
class ParentBuilder {
public:
    template <class C>
    D&& child(C&& value) && {
        D& self = static_cast<D&>(*this);
        self.add_child(into_element(std::forward<C>(value)));
        return std::move(self);
    }
    // The range's items are moved out only when the range itself is an
    // rvalue; a range held by the caller is read (and so must be copyable).
    template <std::ranges::range R>
    D&& children(R&& range) && {
        D& self = static_cast<D&>(*this);
        for (auto&& item : range) {
            if constexpr (std::is_lvalue_reference_v<R>) self.add_child(into_element(item));
            else self.add_child(into_element(std::move(item)));
        }
        return std::move(self);
    }
};

}  // namespace qui
