/*
 * Shows overlay scroll bars and handles the pointer on them, keeping each bar's state in its
 * container's ScrollState. Painting, marks and hit tests take the track and thumb from
 * scroll_bar_geometry, so what is drawn is what can be pressed. ScrollBars::update walks the
 * window's hitboxes, sets each bar's opacity from its recent activity, and arranges the next frame
 * or timer. A press on the thumb starts a drag that mouse_move turns into offsets until mouse_up,
 * while a press on the track moves by a page. Reaching the end is remembered, so keep_end can
 * follow content that grows.
 */
#include "qui/scroll_bar.h"

#include "qui/app.h"
#include "qui/desktop_settings.h"
#include "qui/fingerprint.h"
#include "qui/paint_context.h"
#include "qui/scroll_bar_style.h"
#include "qui/window.h"

#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>

namespace qui {

namespace {

// The thumb keeps this far from the container's inner edge; it is this
// thick at rest and while the pointer is over its track or holds it. The
// track is the strip from the edge to the wide thumb's far side.
constexpr double kInset = 3;
constexpr double kThin = 6;
constexpr double kWide = 9;
constexpr double kStrip = kScrollBarStrip;
// The strip's width comes from a header, so changing the inset or the wide thickness here alone
// stops the build.
static_assert(kStrip == kInset + kWide);
constexpr double kShortestThumb = 32;
// Less than this much to scroll is rounding, not content.
constexpr double kScrollSlack = 0.5;
// A press on the track moves this much of the viewport.
constexpr double kPage = 0.9;
// After the last scroll (or the pointer leaving) a bar stays, then fades.
constexpr auto kLinger = std::chrono::milliseconds(1000);
constexpr auto kFade = std::chrono::milliseconds(200);

constexpr std::array<ScrollAxis, 2> kAxes{ScrollAxis::Vertical, ScrollAxis::Horizontal};

// These helpers let the same code serve both axes: vertical reads y, top and height, horizontal
// reads x, left and width.
double along(QPointF p, ScrollAxis axis) { return axis == ScrollAxis::Vertical ? p.y() : p.x(); }
double start_of(const QRectF& r, ScrollAxis axis) { return axis == ScrollAxis::Vertical ? r.top() : r.left(); }
double length_of(const QRectF& r, ScrollAxis axis) { return axis == ScrollAxis::Vertical ? r.height() : r.width(); }
void set_along(QPointF& p, ScrollAxis axis, double value) {
    if (axis == ScrollAxis::Vertical) p.setY(value);
    else p.setX(value);
}

bool can_scroll(const Element& container, const ScrollState& state, ScrollAxis axis) {
    const Style& s = container.style();
    const Overflow overflow = axis == ScrollAxis::Vertical ? s.overflow_y : s.overflow_x;
    return overflow == Overflow::Scroll && along(state.max_offset, axis) > kScrollSlack;
}

// How far from a corner of this radius the thumb's outer side clears its curve.
double clear_of_corner(double radius) {
    if (radius <= kInset) return kInset;
    // At kInset from the side, a circle of this radius starts r - sqrt(r² - (r - kInset)²) from
    // the end, which simplifies to the root here; one more unit keeps the thumb off the curve. A
    // radius of 12 gives 12 - sqrt(63) + 1, about 5.06.
    return std::max(kInset, radius - std::sqrt(2 * radius * kInset - kInset * kInset) + 1);
}

enum class BoxCorner { TopRight, BottomRight, BottomLeft };

// The radius rounding a corner of the container's inner box: its own, or
// that of a clipping box around it whose corner lies on the same point.
double corner_radius(const Element& container, BoxCorner corner) {
    const auto point = [corner](const QRectF& r) {
        if (corner == BoxCorner::TopRight) return r.topRight();
        return corner == BoxCorner::BottomRight ? r.bottomRight() : r.bottomLeft();
    };
    const auto inner = [](const Element& e) {
        const auto& w = e.style().border_widths;
        return e.bounds().adjusted(w.left, w.top, -w.right, -w.bottom);
    };
    // Ancestors are compared by their inner corners, the ones their borders leave, since that is
    // where content is clipped.
    const QPointF at = point(inner(container));
    double radius = 0;
    for (const Element* e = &container; e; e = e->parent()) {
        const Style& s = e->style();
        const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
        const QPointF gap = point(inner(*e)) - at;
        // An ancestor counts if it clips and its corner is within one unit on both axes. The walk
        // goes on past one that does not, because a box further out may still share the corner.
        if (e != &container && (!clips || std::abs(gap.x()) > 1 || std::abs(gap.y()) > 1)) continue;
        const auto& w = s.border_widths;
        // The inner curve is the outer radius less the thicker adjoining border: 10 with borders
        // of 1 gives 9. A negative result loses to the starting 0.
        const double r = corner == BoxCorner::TopRight      ? s.radii.top_right - std::max(w.top, w.right)
                         : corner == BoxCorner::BottomRight ? s.radii.bottom_right - std::max(w.bottom, w.right)
                                                            : s.radii.bottom_left - std::max(w.bottom, w.left);
        radius = std::max(radius, r);
    }
    return radius;
}

ScrollState* state_of(const Element& container) {
    const auto* inter = container.interactivity_if_any();
    return inter ? inter->scroll.get() : nullptr;
}

Hsla thumb_color(const ScrollBarStyle& style, const ScrollBarState& bar, ScrollAxis axis) {
    // Dragged is tested first because a bar can be hovered and dragged at once: hover is left as
    // it was during a drag.
    if (bar.dragged == axis) return style.thumb_pressed;
    if (bar.hovered == axis) return style.thumb_hover;
    return style.thumb;
}

// Edges on device pixels, so the bar is as sharp at 2x as at 1x.
QRectF on_pixels(const QRectF& r, double dpr) {
    const auto snap = [dpr](double v) { return std::round(v * dpr) / dpr; };
    return QRectF(QPointF(snap(r.left()), snap(r.top())), QPointF(snap(r.right()), snap(r.bottom())));
}

// Where a press or a drag on the bar leaves the offset, and whether that is the end.
void place_along(ScrollState& state, ScrollAxis axis, double offset) {
    const double end = along(state.max_offset, axis);
    set_along(state.offset, axis, std::clamp(offset, 0.0, end));
    // Reaching the end records it for keep_end. With an end of 100, asking for 130 stores 100 and
    // holds the end; asking for 80 lets go, if this axis was the one held. One axis is held at a
    // time, so reaching the other's end takes over.
    if (offset >= end) state.bar.kept_at_end = axis, state.bar.kept_offset = end;
    else if (state.bar.kept_at_end == axis) state.bar.kept_at_end.reset();
}

void paint_capsule(QPainter& p, const QRectF& r, const Hsla& color) {
    const double radius = std::min(r.width(), r.height()) / 2;
    p.setBrush(color.to_qcolor());
    p.drawRoundedRect(r, radius, radius);
}

ScrollBarStyle& installed_style() {
    // Shared by the whole program and built on first use, so a style can be read before one is
    // installed.
    static ScrollBarStyle style;
    return style;
}

}  // namespace

const ScrollBarStyle& scroll_bar_style() { return installed_style(); }
void install_scroll_bar_style(const ScrollBarStyle& style) { installed_style() = style; }

// Unset when the axis has nothing to scroll or the track has no length, so callers need no checks
// of their own. Opacity plays no part: a faded bar still has a geometry and can be hovered or
// pressed.
std::optional<ScrollBarGeometry> scroll_bar_geometry(const Element& container, const ScrollState& state, ScrollAxis axis) {
    if (!can_scroll(container, state, axis)) return std::nullopt;
    const auto& w = container.style().border_widths;
    const QRectF inner = container.bounds().adjusted(w.left, w.top, -w.right, -w.bottom);
    const bool vertical = axis == ScrollAxis::Vertical;
    // The other bar's strip is left to it.
    const double other = can_scroll(container, state, vertical ? ScrollAxis::Horizontal : ScrollAxis::Vertical) ? kStrip : 0;
    // Just the thumb widens; the track keeps the full strip, so the area that counts as hovered
    // does not change with hovering.
    const double thickness = state.bar.hovered == axis || state.bar.dragged == axis ? kWide : kThin;
    QRectF track;
    if (vertical) {
        const double top = inner.top() + clear_of_corner(corner_radius(container, BoxCorner::TopRight));
        // When both bars exist, each stops short of the shared corner by the other's strip, and
        // the corner's curve no longer matters at that end.
        const double bottom =
            inner.bottom() - (other > 0 ? other : clear_of_corner(corner_radius(container, BoxCorner::BottomRight)));
        track = QRectF(inner.right() - kStrip, top, kStrip, bottom - top);
    } else {
        const double left = inner.left() + clear_of_corner(corner_radius(container, BoxCorner::BottomLeft));
        const double right =
            inner.right() - (other > 0 ? other : clear_of_corner(corner_radius(container, BoxCorner::BottomRight)));
        track = QRectF(left, inner.bottom() - kStrip, right - left, kStrip);
    }
    const double length = length_of(track, axis);
    if (length <= 0) return std::nullopt;
    const double viewport = length_of(state.viewport, axis);
    const double max_offset = along(state.max_offset, axis);
    // The thumb is to the track as the viewport is to the content: a track of 200, a viewport of
    // 100 and a max offset of 300 give 200 * 100 / 400 = 50. A max offset of 900 would give 20,
    // raised to 32; a track shorter than 32 is filled whole.
    const double thumb_length = std::min(length, std::max(kShortestThumb, length * viewport / (viewport + max_offset)));
    // can_scroll has already required max_offset to exceed kScrollSlack, so this does not divide
    // by zero. With the numbers above, an offset of 150 puts the thumb 0.5 * (200 - 50) = 75 along
    // the track.
    const double into = std::clamp(along(state.offset, axis) / max_offset, 0.0, 1.0) * (length - thumb_length);
    const QRectF thumb = vertical ? QRectF(inner.right() - kInset - thickness, track.top() + into, thickness, thumb_length)
                                  : QRectF(track.left() + into, inner.bottom() - kInset - thickness, thumb_length, thickness);
    return ScrollBarGeometry{track, thumb};
}

void paint_scroll_bars(const Element& container, PaintContext& context) {
    const ScrollState* state = state_of(container);
    if (!state || state->bar.opacity <= 0) return;
    const ScrollBarStyle& style = scroll_bar_style();
    const float opacity = static_cast<float>(state->bar.opacity);
    QPainter& p = context.painter();
    // The pen and brush set below must not leak into what is painted next.
    p.save();
    p.setPen(Qt::NoPen);
    for (ScrollAxis axis : kAxes) {
        const auto bar = scroll_bar_geometry(container, *state, axis);
        if (!bar) continue;
        const double dpr = context.device_pixel_ratio();
        if (state->bar.hovered == axis || state->bar.dragged == axis) {
            // The track's fill runs under the thumb, as wide as it.
            QRectF track = bar->track;
            if (axis == ScrollAxis::Vertical) track.setLeft(bar->thumb.left()), track.setRight(bar->thumb.right());
            else track.setTop(bar->thumb.top()), track.setBottom(bar->thumb.bottom());
            paint_capsule(p, on_pixels(track, dpr), style.track.alpha_mul(opacity));
        }
        paint_capsule(p, on_pixels(bar->thumb, dpr), thumb_color(style, state->bar, axis).alpha_mul(opacity));
    }
    p.restore();
}

std::optional<ScrollBarMark> scroll_bar_mark(const Element& container) {
    const ScrollState* state = state_of(container);
    if (!state || state->bar.opacity <= 0) return std::nullopt;
    const ScrollBarStyle& style = scroll_bar_style();
    ScrollBarMark mark;
    Fingerprint digest;
    // The digest has to cover whatever paint_scroll_bars draws from: opacity, hover and drag, the
    // colours and the thumbs. Something new that affects painting belongs here too, or two
    // different looks would give the same mark.
    digest.add(state->bar.opacity).add(state->bar.hovered).add(state->bar.dragged);
    digest.add(style.thumb).add(style.thumb_hover).add(style.thumb_pressed).add(style.track);
    for (ScrollAxis axis : kAxes) {
        const auto bar = scroll_bar_geometry(container, *state, axis);
        if (!bar) continue;
        // The mark's area is the whole track, so it covers the thumb at any position and the
        // track's own fill.
        mark.area |= bar->track;
        const QRectF& t = bar->thumb;
        digest.add(axis).add(t.x()).add(t.y()).add(t.width()).add(t.height());
    }
    if (mark.area.isEmpty()) return std::nullopt;
    mark.digest = digest.value();
    return mark;
}

// Expects max_offset to be the new one while `offset` is still the old. If the end was held at 100
// and max_offset is now 150, the result is 150 rather than the clamped 100.
QPointF ScrollState::keep_end(QPointF clamped) {
    if (!bar.kept_at_end) return clamped;
    const ScrollAxis axis = *bar.kept_at_end;
    // Something else moved it since: the end no longer holds it.
    if (along(offset, axis) != bar.kept_offset) {
        bar.kept_at_end.reset();
        return clamped;
    }
    // The remembered offset moves with the end, so the next call compares against the value
    // returned here.
    bar.kept_offset = along(max_offset, axis);
    set_along(clamped, axis, bar.kept_offset);
    return clamped;
}

void ScrollBars::update() {
    const auto now = App::get().clock().now();
    std::optional<std::chrono::milliseconds> wake;
    bool fading = false;
    for (const Hitbox& hit : window_.hitboxes()) {
        const Element& container = *hit.element;
        ScrollState* state = state_of(container);
        if (!state) continue;
        ScrollBarState& bar = state->bar;
        // Any change of the offset since the last frame is a scroll: the wheel, a drag, the keys, the view's own.
        if (bar.shown_offset && *bar.shown_offset != state->offset) bar.last_active = now;
        // The first time a container is seen there is nothing to compare with, so its starting
        // offset does not count as a scroll.
        bar.shown_offset = state->offset;
        if (!can_scroll(container, *state, ScrollAxis::Vertical) && !can_scroll(container, *state, ScrollAxis::Horizontal)) {
            bar.opacity = 0;
            continue;
        }
        const bool held = window_.is_hovered(container.global_id()) || bar.dragged;
        if (held || bar.held) bar.last_active = now;  // leaving it starts the wait
        bar.held = held;
        if (held || desktop_wants_permanent_scroll_bars()) {
            bar.opacity = 1;
            continue;
        }
        // A bar that has never been active counts as fully faded, so it starts hidden.
        const auto since = bar.last_active ? now - *bar.last_active : kLinger + kFade;
        if (since < kLinger) {
            bar.opacity = 1;
            // Rounded up so the wake-up does not come before the linger is over; the earliest need
            // among all bars wins.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(kLinger - since);
            wake = wake ? std::min(*wake, left) : left;
        } else if (since < kLinger + kFade && !App::no_activate()) {
            // 1100 ms after the last activity, the fade is 100 of 200 ms along and the opacity is
            // 0.5.
            bar.opacity = 1 - std::chrono::duration<double>(since - kLinger) / kFade;
            fading = true;
        } else {
            bar.opacity = 0;
        }
    }
    // A fade needs frame after frame, but a bar that merely lingers looks the same until its time
    // is up, so one timer is enough.
    if (fading) window_.request_animation_frame();
    if (wake) wake_after(*wake);
}

void ScrollBars::wake_after(std::chrono::milliseconds wait) {
    // Tests move the manual clock and draw themselves.
    if (wake_armed_ || App::get().clock().is_manual() || !window_.native_window()) return;
    wake_armed_ = true;
    // The native window is the timer's context, so Qt drops the call if that window is destroyed
    // first. The lambda holds `this`, so this object must live as long as that window does. The
    // extra millisecond puts the wake-up past the end of the linger.
    QTimer::singleShot(static_cast<int>(wait.count()) + 1, window_.native_window(), [this] {
        // Cleared before notifying, so the update that follows can arm the next timer.
        wake_armed_ = false;
        window_.notify();
    });
}

std::optional<ScrollBarHit> ScrollBars::bar_at(QPointF position) const {
    // The first container on the path with a bar under the pointer takes it, and its vertical bar
    // is tried before its horizontal one.
    for (Element* element : window_.hit_path(position)) {
        const ScrollState* state = state_of(*element);
        if (!state) continue;
        for (ScrollAxis axis : kAxes)
            if (auto bar = scroll_bar_geometry(*element, *state, axis); bar && bar->track.contains(position))
                return ScrollBarHit{element, axis, *bar};
    }
    return std::nullopt;
}

bool ScrollBars::mouse_down(const MouseDownEvent& event) {
    if (event.button != MouseButton::Left) return false;
    const auto hit = bar_at(event.position);
    if (!hit) return false;
    const std::shared_ptr<ScrollState>& state = hit->container->interactivity().scroll;
    const ScrollAxis axis = hit->axis;
    const double at = along(event.position, axis);
    const double thumb_start = start_of(hit->geometry.thumb, axis);
    if (at >= thumb_start && at <= thumb_start + length_of(hit->geometry.thumb, axis)) {
        // The grab is the distance from the thumb's start to the pointer, kept for the whole drag
        // so the thumb does not jump to the pointer. The drag holds the container's id and its
        // shared state rather than the element itself.
        drag_ = Drag{hit->container->global_id(), state, axis, at - thumb_start};
        state->bar.dragged = axis;
    } else {
        // A viewport of 400 moves by 360, so a little of the old view stays visible; place_along
        // stops it at either end.
        const double page = kPage * length_of(state->viewport, axis);
        place_along(*state, axis, along(state->offset, axis) + (at < thumb_start ? -page : page));
    }
    state->bar.last_active = App::get().clock().now();
    // Set for track presses too, so mouse_up claims the release of a press that was claimed here.
    pressed_ = true;
    window_.notify();
    return true;
}

bool ScrollBars::mouse_move(const MouseMoveEvent& event) {
    if (drag_) {
        // The thumb follows the pointer wherever it goes until the release.
        const auto found = window_.by_global_id_.find(drag_->container);
        const Element* container = found == window_.by_global_id_.end() ? nullptr : found->second;
        ScrollState& state = *drag_->state;
        const auto bar = container ? scroll_bar_geometry(*container, state, drag_->axis) : std::nullopt;
        // With the container gone from this frame or no longer scrollable, the move is still
        // claimed and the drag stays alive.
        if (!bar) return true;
        const ScrollAxis axis = drag_->axis;
        const double range = length_of(bar->track, axis) - length_of(bar->thumb, axis);
        const double into = along(event.position, axis) - drag_->grab - start_of(bar->track, axis);
        // The reverse of the thumb placement in scroll_bar_geometry: a track of 200 and a thumb of
        // 50 leave a range of 150, so 75 along gives 0.5, half of max_offset. A thumb that fills
        // its track has no range and gives 0.
        const double fraction = range > 0 ? std::clamp(into / range, 0.0, 1.0) : 0.0;
        place_along(state, axis, fraction * along(state.max_offset, axis));
        window_.notify();
        return true;
    }
    const auto hit = bar_at(event.position);
    set_hovered(hit ? hit->container->interactivity().scroll : nullptr,
                hit ? std::optional<ScrollAxis>(hit->axis) : std::nullopt);
    // Hovering does not claim the move, so whatever lies under the bar can still see it.
    return false;
}

bool ScrollBars::mouse_up(const MouseUpEvent&) {
    if (!pressed_) return false;
    pressed_ = false;
    if (drag_) {
        // The flag lives in the container's state, not in `drag_`, so it has to be cleared first;
        // left set, it would keep the bar wide and fully shown.
        drag_->state->bar.dragged.reset();
        drag_.reset();
        window_.notify();
    }
    return true;
}

void ScrollBars::pointer_left() {
    // A drag goes on outside the window, so its bar is left as it is until the release.
    if (!drag_) set_hovered(nullptr, std::nullopt);
}

void ScrollBars::scrolled(ScrollState& state) {
    state.bar.last_active = App::get().clock().now();
    // Letting go of the end here means the next keep_end returns the clamped offset instead of
    // pulling the view back to the end.
    state.bar.kept_at_end.reset();
}

void ScrollBars::set_hovered(const std::shared_ptr<ScrollState>& state, std::optional<ScrollAxis> axis) {
    // Moves that change nothing stop here, so they ask for no redraw. Both being null also counts
    // as no change.
    if (state == hovered_ && (!state || state->bar.hovered == axis)) return;
    // The old bar is cleared before the new one is set. When the pointer crosses from one bar to
    // the other of the same container, both are the same state, and the reverse order would wipe
    // the new hover.
    if (hovered_) hovered_->bar.hovered.reset();
    hovered_ = state;
    if (hovered_) hovered_->bar.hovered = axis;
    window_.update_cursor();
    window_.notify();
}

}  // namespace qui
