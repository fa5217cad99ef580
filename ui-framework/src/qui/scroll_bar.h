#pragma once

#include "qui/events.h"
#include "qui/layout.h"

#include <QRectF>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qui {

class PaintContext;
class Window;

// How wide the strip along a scroll container's inner edge is that its bar
// takes from the pointer: content meant to be clicked up to its edge keeps
// clear of it.
inline constexpr double kScrollBarStrip = 12;

// One overlay bar of a scroll container, in window coordinates: the strip
// along its inner edge that takes the pointer, and the thumb within it.
struct ScrollBarGeometry {
    QRectF track;
    QRectF thumb;
};

// The bar of a container along one axis, sized and placed from its viewport
// and its content's whole length; none when it cannot scroll that way.
std::optional<ScrollBarGeometry> scroll_bar_geometry(const Element& container, const ScrollState& state, ScrollAxis axis);

// Paints the container's bars over its children, as the last frame decided.
void paint_scroll_bars(const Element& container, PaintContext& context);

// Where the container's shown bars paint and a digest of how, so a fade or a
// move of the thumb repaints only the strip.
struct ScrollBarMark {
    QRectF area;
    std::uint64_t digest = 0;
};
std::optional<ScrollBarMark> scroll_bar_mark(const Element& container);

// A bar under the pointer.
struct ScrollBarHit {
    Element* container = nullptr;
    ScrollAxis axis = ScrollAxis::Vertical;
    ScrollBarGeometry geometry;
};

// The window's overlay scroll bars: they show while the user scrolls, while
// the pointer is over their container and always when the desktop asks;
// the thumb drags, a press on the track moves a page. The bars take no room
// from the layout.
class ScrollBars {
public:
    explicit ScrollBars(Window& window) : window_(window) {}

    // Decides how each bar of the frame just laid out shows.
    void update();
    // The bar whose track lies under the point in the last frame: the
    // innermost container's that can scroll (hovering it shows its bar).
    std::optional<ScrollBarHit> bar_at(QPointF position) const;
    // The pointer events bars take: true keeps the event from the content
    // (a press on a bar holds the pointer until its release).
    bool mouse_down(const MouseDownEvent& event);
    bool mouse_move(const MouseMoveEvent& event);
    bool mouse_up(const MouseUpEvent& event);
    void pointer_left();
    // The wheel scrolled (or tried to scroll) the container.
    static void scrolled(ScrollState& state);

private:
    struct Drag {
        std::string container;  // global id
        std::shared_ptr<ScrollState> state;
        ScrollAxis axis;
        double grab;  // where along the thumb it was taken
    };
    void set_hovered(const std::shared_ptr<ScrollState>& state, std::optional<ScrollAxis> axis);
    void wake_after(std::chrono::milliseconds wait);

    Window& window_;
    // A press the bars took, and its release with it.
    bool pressed_ = false;
    std::optional<Drag> drag_;
    std::shared_ptr<ScrollState> hovered_;
    bool wake_armed_ = false;
};

}  // namespace qui
