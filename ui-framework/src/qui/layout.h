#pragma once

#include "qui/element.h"

#include <QSizeF>
#include <chrono>
#include <optional>
#include <string>

namespace qui {

struct ScrollState;

// One frame's layout: prepares element trees (text styles, interaction
// styles, animations), runs flexbox over them and places them in window
// coordinates. Elements that lay out content of their own (overlays, lists)
// call layout_root for it from after_layout.
class LayoutPass {
public:
    LayoutPass(Window& window, QSizeF window_size);

    Window& window() { return window_; }
    // Counts the window's passes; the layout cache marks what each one used.
    std::uint64_t number() const { return number_; }
    QSizeF window_size() const { return window_size_; }

    // Lays out `root` as a tree of its own placed at `origin`; a missing
    // width or height lets the content decide.
    void layout_root(Element& root, Element* parent, const std::string& global_id, QPointF origin,
                     std::optional<double> width, std::optional<double> height, QRectF clip);
    // The size `root` takes for the given width, without placing it.
    QSizeF measure_root(Element& root, Element* parent, const std::string& global_id, std::optional<double> width);
    // Lays out `root` at the size its content takes for `width`, at the
    // origin `place` picks for that size (overlays that keep inside the
    // window). The tree is prepared once for both steps.
    void layout_root_at_own_size(Element& root, Element* parent, const std::string& global_id, std::optional<double> width,
                                 const std::function<QPointF(QSizeF)>& place, QRectF clip);
    // Renders a component or view standing in `element` (repeatedly, for
    // one that renders another); null when it rendered nothing.
    void render_slots(AnyElement& element);

private:
    struct Ancestry;
    void prepare_tree(Element& element, Element* parent, std::string global_id, const TextStyle& inherited,
                      const Ancestry* groups);
    void place_tree(Element& element, void* node, QPointF parent_origin, QRectF clip);

    Window& window_;
    QSizeF window_size_;
    std::uint64_t number_;
};

enum class ScrollAxis { Vertical, Horizontal };

// How a container's overlay scroll bar stood in the last frame (kept by the
// window's scroll bars, read by painting and damage).
struct ScrollBarState {
    // When the user last scrolled it, or the pointer last rested on it.
    std::optional<std::chrono::steady_clock::time_point> last_active;
    // Whether the pointer is over the container or holds its thumb.
    bool held = false;
    // 0 (hidden) to 1, as the last frame draws it.
    double opacity = 0;
    // The bar whose track the pointer is over, the bar whose thumb it holds.
    std::optional<ScrollAxis> hovered, dragged;
    // The offset the last frame showed: a change is a scroll.
    std::optional<QPointF> shown_offset;
    // Left at the end of its track by the bar, it stays at the end while
    // content measured late moves the end; `kept_offset` is where it stood.
    std::optional<ScrollAxis> kept_at_end;
    double kept_offset = 0;
};

// The scroll position of a scrolling container, kept across frames.
struct ScrollState {
    QPointF offset;
    QPointF max_offset;
    QRectF viewport;
    // A request to bring a child (by its element id) into view on the next
    // layout; centred in the view when `scroll_to_centre`.
    std::string scroll_to_id;
    bool scroll_to_centre = false;
    // For uniform lists: a row to bring into view on the next layout.
    std::optional<std::size_t> scroll_to_index;
    ScrollBarState bar;

    void scroll_by(QPointF delta);
    // The offset to show once the content is measured, from the one clamped
    // to it: the new end when the bar was left at the end.
    QPointF keep_end(QPointF clamped);
};

// Shared with a view, so it can read and set the offset of a container.
class ScrollHandle {
public:
    ScrollHandle() : state_(std::make_shared<ScrollState>()) {}
    QPointF offset() const { return state_->offset; }
    QPointF max_offset() const { return state_->max_offset; }
    void set_offset(QPointF offset) { state_->offset = offset; }
    void scroll_to_element(std::string id, bool centred = false) {
        state_->scroll_to_id = std::move(id);
        state_->scroll_to_centre = centred;
    }
    void scroll_to_item(std::size_t index) { state_->scroll_to_index = index; }
    const std::shared_ptr<ScrollState>& state() const { return state_; }

private:
    std::shared_ptr<ScrollState> state_;
};

}  // namespace qui
