#pragma once

#include "qui/element.h"
#include "qui/layout.h"

#include <ranges>

namespace qui {

// Fluent style operations shared by every element and by style refinements.
// Each returns the element as an rvalue so builders chain into child(...).
template <class D>
class StyleBuilder {
public:
    // Display and position
    D&& flex() { return set([](Style& s) { s.display = Display::Flex; }); }
    D&& hidden() { return set([](Style& s) { s.display = Display::None; }); }
    D&& flex_row() { return set([](Style& s) { s.direction = FlexDirection::Row; }); }
    D&& flex_col() { return set([](Style& s) { s.direction = FlexDirection::Column; }); }
    D&& flex_wrap() { return set([](Style& s) { s.wrap = FlexWrap::Wrap; }); }
    D&& relative() { return set([](Style& s) { s.position = Position::Relative; }); }
    D&& absolute() { return set([](Style& s) { s.position = Position::Absolute; }); }
    D&& top(Length v) { return set([v](Style& s) { s.inset.top = v; }); }
    D&& right(Length v) { return set([v](Style& s) { s.inset.right = v; }); }
    D&& bottom(Length v) { return set([v](Style& s) { s.inset.bottom = v; }); }
    D&& left(Length v) { return set([v](Style& s) { s.inset.left = v; }); }
    D&& top(double v) { return top(qui::px(v)); }
    D&& right(double v) { return right(qui::px(v)); }
    D&& bottom(double v) { return bottom(qui::px(v)); }
    D&& left(double v) { return left(qui::px(v)); }
    D&& inset_0() { return set([](Style& s) { s.inset = Edges<Length>::all(qui::px(0)); }); }

    // Flex
    D&& flex_grow(double v = 1) { return set([v](Style& s) { s.flex_grow = v; }); }
    D&& flex_shrink(double v = 1) { return set([v](Style& s) { s.flex_shrink = v; }); }
    D&& flex_shrink_0() { return flex_shrink(0); }
    D&& flex_none() { return set([](Style& s) { s.flex_grow = 0; s.flex_shrink = 0; }); }
    D&& flex_basis(Length v) { return set([v](Style& s) { s.flex_basis = v; }); }
    // Grows and shrinks from a zero basis, like CSS flex: 1 1 0%.
    D&& flex_1() { return set([](Style& s) { s.flex_grow = 1; s.flex_shrink = 1; s.flex_basis = pct(0); }); }
    D&& items_start() { return set([](Style& s) { s.align_items = Align::Start; }); }
    D&& items_center() { return set([](Style& s) { s.align_items = Align::Center; }); }
    D&& items_end() { return set([](Style& s) { s.align_items = Align::End; }); }
    D&& items_stretch() { return set([](Style& s) { s.align_items = Align::Stretch; }); }
    D&& items_baseline() { return set([](Style& s) { s.align_items = Align::Baseline; }); }
    D&& self_start() { return set([](Style& s) { s.align_self = Align::Start; }); }
    D&& self_center() { return set([](Style& s) { s.align_self = Align::Center; }); }
    D&& self_end() { return set([](Style& s) { s.align_self = Align::End; }); }
    D&& self_stretch() { return set([](Style& s) { s.align_self = Align::Stretch; }); }
    D&& content_start() { return set([](Style& s) { s.align_content = Align::Start; }); }
    D&& content_center() { return set([](Style& s) { s.align_content = Align::Center; }); }
    D&& content_between() { return set([](Style& s) { s.align_content = Align::SpaceBetween; }); }
    D&& justify_start() { return set([](Style& s) { s.justify = Justify::Start; }); }
    D&& justify_center() { return set([](Style& s) { s.justify = Justify::Center; }); }
    D&& justify_end() { return set([](Style& s) { s.justify = Justify::End; }); }
    D&& justify_between() { return set([](Style& s) { s.justify = Justify::SpaceBetween; }); }
    D&& justify_around() { return set([](Style& s) { s.justify = Justify::SpaceAround; }); }
    D&& justify_evenly() { return set([](Style& s) { s.justify = Justify::SpaceEvenly; }); }
    D&& gap(double v) { return set([v](Style& s) { s.gap_x = v; s.gap_y = v; }); }
    D&& gap_x(double v) { return set([v](Style& s) { s.gap_x = v; }); }
    D&& gap_y(double v) { return set([v](Style& s) { s.gap_y = v; }); }

    // Size
    D&& w(Length v) { return set([v](Style& s) { s.width = v; }); }
    D&& h(Length v) { return set([v](Style& s) { s.height = v; }); }
    D&& w(double v) { return w(qui::px(v)); }
    D&& h(double v) { return h(qui::px(v)); }
    D&& size(double v) { return w(v).h(v); }
    D&& size(Length v) { return w(v).h(v); }
    D&& w_full() { return w(pct(100)); }
    D&& h_full() { return h(pct(100)); }
    D&& size_full() { return w_full().h_full(); }
    D&& min_w(Length v) { return set([v](Style& s) { s.min_width = v; }); }
    D&& min_h(Length v) { return set([v](Style& s) { s.min_height = v; }); }
    D&& max_w(Length v) { return set([v](Style& s) { s.max_width = v; }); }
    D&& max_h(Length v) { return set([v](Style& s) { s.max_height = v; }); }
    D&& min_w(double v) { return min_w(qui::px(v)); }
    D&& min_h(double v) { return min_h(qui::px(v)); }
    D&& max_w(double v) { return max_w(qui::px(v)); }
    D&& max_h(double v) { return max_h(qui::px(v)); }
    D&& aspect_ratio(double ratio) { return set([ratio](Style& s) { s.aspect_ratio = ratio; }); }

    // Spacing
    D&& p(double v) { return set([v](Style& s) { s.padding = Edges<double>::all(v); }); }
    D&& px(double v) { return set([v](Style& s) { s.padding.left = s.padding.right = v; }); }
    D&& py(double v) { return set([v](Style& s) { s.padding.top = s.padding.bottom = v; }); }
    D&& pt(double v) { return set([v](Style& s) { s.padding.top = v; }); }
    D&& pr(double v) { return set([v](Style& s) { s.padding.right = v; }); }
    D&& pb(double v) { return set([v](Style& s) { s.padding.bottom = v; }); }
    D&& pl(double v) { return set([v](Style& s) { s.padding.left = v; }); }
    D&& m(Length v) { return set([v](Style& s) { s.margin = Edges<Length>::all(v); }); }
    D&& m(double v) { return m(qui::px(v)); }
    D&& mx(double v) { return ml(v).mr(v); }
    D&& my(double v) { return mt(v).mb(v); }
    D&& mt(double v) { return set([v](Style& s) { s.margin.top = qui::px(v); }); }
    D&& mr(double v) { return set([v](Style& s) { s.margin.right = qui::px(v); }); }
    D&& mb(double v) { return set([v](Style& s) { s.margin.bottom = qui::px(v); }); }
    D&& ml(double v) { return set([v](Style& s) { s.margin.left = qui::px(v); }); }
    D&& mx_auto() { return set([](Style& s) { s.margin.left = s.margin.right = Length::auto_(); }); }

    // Overflow
    D&& overflow_hidden() { return set([](Style& s) { s.overflow_x = s.overflow_y = Overflow::Hidden; }); }
    D&& overflow_x_hidden() { return set([](Style& s) { s.overflow_x = Overflow::Hidden; }); }
    D&& overflow_y_hidden() { return set([](Style& s) { s.overflow_y = Overflow::Hidden; }); }
    // Scrolling needs an element id (the offset is kept under it) or a ScrollHandle.
    D&& overflow_y_scroll() { return set([](Style& s) { s.overflow_y = Overflow::Scroll; }); }
    D&& overflow_x_scroll() { return set([](Style& s) { s.overflow_x = Overflow::Scroll; }); }
    D&& overflow_scroll() { return set([](Style& s) { s.overflow_x = s.overflow_y = Overflow::Scroll; }); }

    // Visuals
    D&& bg(Hsla c) { return set([c](Style& s) { s.background = c; }); }
    D&& border(double w) { return set([w](Style& s) { s.border_widths = Edges<double>::all(w); }); }
    D&& border_t(double w) { return set([w](Style& s) { s.border_widths.top = w; }); }
    D&& border_r(double w) { return set([w](Style& s) { s.border_widths.right = w; }); }
    D&& border_b(double w) { return set([w](Style& s) { s.border_widths.bottom = w; }); }
    D&& border_l(double w) { return set([w](Style& s) { s.border_widths.left = w; }); }
    D&& border_color(Hsla c) { return set([c](Style& s) { s.border_color = c; }); }
    D&& rounded(double r) { return set([r](Style& s) { s.radii = Corners::all(r); }); }
    D&& rounded_tl(double r) { return set([r](Style& s) { s.radii.top_left = r; }); }
    D&& rounded_tr(double r) { return set([r](Style& s) { s.radii.top_right = r; }); }
    D&& rounded_br(double r) { return set([r](Style& s) { s.radii.bottom_right = r; }); }
    D&& rounded_bl(double r) { return set([r](Style& s) { s.radii.bottom_left = r; }); }
    D&& rounded_t(double r) { return rounded_tl(r).rounded_tr(r); }
    D&& rounded_b(double r) { return rounded_bl(r).rounded_br(r); }
    D&& shadow(std::vector<BoxShadow> shadows) { return set([&shadows](Style& s) { s.shadows = std::move(shadows); }); }
    D&& opacity(double v) { return set([v](Style& s) { s.opacity = v; }); }
    D&& cursor(Cursor c) { return set([c](Style& s) { s.cursor = c; }); }
    D&& cursor_pointer() { return cursor(Cursor::Pointer); }
    D&& cursor_text() { return cursor(Cursor::Text); }
    D&& transform(Transform t) { return set([t](Style& s) { s.transform = t; }); }

    // Text (inherited by descendants)
    D&& text_color(Hsla c) { return set([c](Style& s) { s.text.color = c; }); }
    D&& text_size(double v) { return set([v](Style& s) { s.text.font_size = v; }); }
    D&& font_family(QString f) { return set([&f](Style& s) { s.text.font_family = std::move(f); }); }
    D&& font_weight(int w) { return set([w](Style& s) { s.text.font_weight = w; }); }
    D&& italic() { return set([](Style& s) { s.text.italic = true; }); }
    D&& underline() { return set([](Style& s) { s.text.underline = true; }); }
    D&& line_through() { return set([](Style& s) { s.text.strikethrough = true; }); }
    D&& text_bg(Hsla c) { return set([c](Style& s) { s.text.background = c; }); }
    D&& line_height(double v) { return set([v](Style& s) { s.text.line_height = v; }); }
    D&& whitespace_nowrap() { return set([](Style& s) { s.text.white_space = WhiteSpace::NoWrap; }); }
    D&& text_ellipsis() { return set([](Style& s) { s.text.overflow = TextOverflow::Ellipsis; }); }
    // One line, cut with "…" when too long.
    D&& truncate() { return whitespace_nowrap().text_ellipsis().overflow_hidden(); }
    D&& line_clamp(int lines) { return set([lines](Style& s) { s.text.line_clamp = lines; s.text.overflow = TextOverflow::Ellipsis; }); }
    D&& text_center() { return set([](Style& s) { s.text.align = TextAlign::Center; }); }
    D&& text_right() { return set([](Style& s) { s.text.align = TextAlign::Right; }); }

    // Runs fn on the style directly.
    template <class Fn>
    D&& style_with(Fn&& fn) { return set(std::forward<Fn>(fn)); }

private:
    template <class Fn>
    D&& set(Fn&& fn) {
        D& self = static_cast<D&>(*this);
        fn(self.style());
        return std::move(self);
    }
};

// A style being refined by a hover, active or focus rule.
class StyleSetter : public StyleBuilder<StyleSetter> {
public:
    explicit StyleSetter(Style& style) : style_(style) {}
    Style& style() { return style_; }

private:
    Style& style_;
};

// Identity, listeners, focus and keys.
template <class D>
class InteractiveBuilder {
public:
    D&& id(std::string id) { self().set_element_id(std::move(id)); return me(); }
    D&& hover(StyleRefinement fn) { self().interactivity().hover_style.push_back(std::move(fn)); return me(); }
    D&& active(StyleRefinement fn) { self().interactivity().active_style.push_back(std::move(fn)); return me(); }
    D&& focused(StyleRefinement fn) { self().interactivity().focus_style.push_back(std::move(fn)); return me(); }
    D&& group(std::string name) { self().interactivity().group = std::move(name); return me(); }
    D&& group_hover(std::string name, StyleRefinement fn) {
        self().interactivity().group_hover_style.emplace_back(std::move(name), std::move(fn));
        return me();
    }

    D&& on_mouse_down(MouseButton b, std::function<void(const MouseDownEvent&, Window&)> fn) {
        self().interactivity().mouse_down.push_back({DispatchPhase::Bubble, b, std::move(fn)});
        return me();
    }
    // Every press anywhere in the window, before any other handler.
    D&& capture_any_mouse_down(std::function<void(const MouseDownEvent&, Window&)> fn) {
        self().interactivity().mouse_down.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    // A press outside the element's bounds, seen in the capture phase so the
    // press still reaches what it hit.
    D&& on_mouse_down_out(std::function<void(const MouseDownEvent&, Window&)> fn) {
        self().interactivity().mouse_down_out.push_back(std::move(fn));
        return me();
    }
    D&& on_mouse_up(MouseButton b, std::function<void(const MouseUpEvent&, Window&)> fn) {
        self().interactivity().mouse_up.push_back({DispatchPhase::Bubble, b, std::move(fn)});
        return me();
    }
    D&& capture_any_mouse_up(std::function<void(const MouseUpEvent&, Window&)> fn) {
        self().interactivity().mouse_up.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_mouse_move(std::function<void(const MouseMoveEvent&, Window&)> fn) {
        self().interactivity().mouse_move.push_back({DispatchPhase::Bubble, std::nullopt, std::move(fn)});
        return me();
    }
    D&& capture_mouse_move(std::function<void(const MouseMoveEvent&, Window&)> fn) {
        self().interactivity().mouse_move.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_scroll_wheel(std::function<void(const ScrollWheelEvent&, Window&)> fn) {
        self().interactivity().scroll_wheel.push_back({DispatchPhase::Bubble, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_click(std::function<void(const ClickEvent&, Window&)> fn) {
        self().interactivity().click.push_back(std::move(fn));
        return me();
    }
    D&& on_hover(std::function<void(bool, Window&)> fn) {
        self().interactivity().hover.push_back(std::move(fn));
        return me();
    }
    D&& on_key_down(std::function<void(const KeyDownEvent&, Window&)> fn) {
        self().interactivity().key_down.push_back({DispatchPhase::Bubble, std::nullopt, std::move(fn)});
        return me();
    }
    D&& capture_key_down(std::function<void(const KeyDownEvent&, Window&)> fn) {
        self().interactivity().key_down.push_back({DispatchPhase::Capture, std::nullopt, std::move(fn)});
        return me();
    }
    D&& on_action(std::string name, std::function<void(const Action&, Window&)> fn) {
        self().interactivity().actions.emplace_back(std::move(name), std::move(fn));
        return me();
    }
    D&& key_context(std::string context) { self().interactivity().key_context = std::move(context); return me(); }
    D&& track_focus(const FocusHandle& handle) { self().interactivity().focus = handle; return me(); }
    D&& tab_index(int index) { self().interactivity().tab_index = index; return me(); }
    D&& on_focus(std::function<void(Window&)> fn) { self().interactivity().on_focus = std::move(fn); return me(); }
    D&& on_blur(std::function<void(Window&)> fn) { self().interactivity().on_blur = std::move(fn); return me(); }
    D&& tooltip(std::function<AnyView(Window&)> builder) { self().interactivity().tooltip = std::move(builder); return me(); }

    // Drag and drop of typed payloads inside the window.
    template <class T>
    D&& on_drag(T payload, std::function<AnyElement(Window&)> preview) {
        self().interactivity().drag_payload = std::any(std::move(payload));
        self().interactivity().drag_preview = std::move(preview);
        return me();
    }
    // Receives payloads of type T; ExternalPaths for files dropped from outside.
    template <class T>
    D&& on_drop(std::function<void(const T&, Window&)> fn) {
        self().interactivity().drop.push_back([fn = std::move(fn)](const std::any& payload, Window& w) {
            const T* value = std::any_cast<T>(&payload);
            if (!value) return false;
            fn(*value, w);
            return true;
        });
        return me();
    }

    D&& track_scroll(const ScrollHandle& handle) { self().interactivity().scroll = handle.state(); return me(); }

    D&& role(AccessibleRole r) { self().interactivity().role = r; return me(); }
    D&& accessible_name(QString name) { self().interactivity().accessible_name = std::move(name); return me(); }

private:
    D& self() { return static_cast<D&>(*this); }
    D&& me() { return std::move(self()); }
};

template <class D>
class ParentBuilder {
public:
    template <class C>
    D&& child(C&& value) {
        D& self = static_cast<D&>(*this);
        self.add_child(into_element(std::forward<C>(value)));
        return std::move(self);
    }
    template <std::ranges::range R>
    D&& children(R&& range) {
        D& self = static_cast<D&>(*this);
        for (auto&& item : range) self.add_child(into_element(std::move(item)));
        return std::move(self);
    }
};

}  // namespace qui
