#pragma once

#include "qui/fluent.h"

namespace qui {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Content placed with one of its corners at a point (its own place in the
// layout, or a given window position) and pushed back inside the window.
// It takes no room in its parent's layout.
class Anchored : public Element, public StyleBuilder<Anchored>, public ParentBuilder<Anchored> {
public:
    Anchored&& anchor(Corner corner) && {
        corner_ = corner;
        return std::move(*this);
    }
    Anchored&& position(QPointF window_point) && {
        position_ = window_point;
        return std::move(*this);
    }
    Anchored&& snap_to_window_with_margin(double margin) && {
        margin_ = margin;
        return std::move(*this);
    }
    // Hangs the content `gap` below its own box (a trigger's, when it is laid
    // out over one), or as far above it when the window has no room below
    // and more above; `above_first` turns that round. Its corner's side
    // (left or right) lines it up with the box.
    Anchored&& drop_from_own_box(double gap, bool above_first) && {
        drop_gap_ = gap;
        above_first_ = above_first;
        return std::move(*this);
    }
    bool keeps_children_out_of_flow() const override { return true; }
    void after_layout(LayoutPass& pass) override;
    std::optional<std::uint64_t> content_fingerprint() const override {
        return is_exactly<Anchored>() ? std::optional<std::uint64_t>(0) : std::nullopt;
    }

private:
    Corner corner_ = Corner::TopLeft;
    std::optional<QPointF> position_;
    double margin_ = 0;
    std::optional<double> drop_gap_;
    bool above_first_ = false;
};

inline Anchored anchored() { return Anchored{}; }

// Painted after the rest of the window, above it, in order of priority.
class Deferred : public Element, public ParentBuilder<Deferred> {
public:
    Deferred() { set_deferred_priority(0); }
    Deferred&& with_priority(int priority) && {
        set_deferred_priority(priority);
        return std::move(*this);
    }
    std::optional<std::uint64_t> content_fingerprint() const override {
        return is_exactly<Deferred>() ? std::optional<std::uint64_t>(0) : std::nullopt;
    }
};

template <class C>
Deferred deferred(C&& child) {
    Deferred out;
    out.add_child(into_element(std::forward<C>(child)));
    return out;
}

// Lifts an element into an overlay at its own place in the layout: a
// window's modal layers (sheets, palettes, toasts) stay above the pop-ups
// opened from the content under them.
inline AnyElement lifted(AnyElement element, int priority) {
    if (element) element->set_deferred_priority(priority);
    return element;
}

}  // namespace qui
