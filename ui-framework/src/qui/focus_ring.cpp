/*
 * Works out, once per update, where the focus ring goes, and paints it from that record.
 * update_focus_ring builds a FocusRing from the focused element or link, compares it with the one
 * kept in the window and marks damage only when they differ. paint_focus_ring then draws the kept
 * ring in the pass for its layer, so the update has to come before painting. The colours are
 * shared by all windows.
 */
#include "qui/focus_ring.h"

#include "qui/box_painter.h"
#include "qui/damage.h"
#include "qui/focus_order.h"
#include "qui/inline_part.h"
#include "qui/paint_context.h"
#include "qui/window.h"

#include <QPainter>
#include <QPen>

namespace qui {

namespace {

FocusRingColors& colors() {
    static FocusRingColors shared;
    return shared;
}

// A link among words has no box of its own; its ring rounds the words a little.
constexpr double kLinkRingRadius = 3;

// Edges less than half a pixel apart count as equal, which absorbs rounding in layout.
bool same_box(const QRectF& a, const QRectF& b) {
    return std::abs(a.left() - b.left()) < 0.5 && std::abs(a.top() - b.top()) < 0.5 && std::abs(a.right() - b.right()) < 0.5 &&
           std::abs(a.bottom() - b.bottom()) < 0.5;
}

// The radii of a box grown (or shrunk) by `by` on every side.
Corners grown(const Corners& r, double by) {
    // A square corner stays square however far the box grows; a radius of 4 grown by 2.25 becomes
    // 6.25, and one shrunk by 5 stops at 0.
    const auto g = [by](double v) { return v > 0 ? std::max(0.0, v + by) : 0.0; };
    return {g(r.top_left), g(r.top_right), g(r.bottom_right), g(r.bottom_left)};
}

// A line of the width whose middle runs `middle` outside the box (inside when negative).
void stroke(QPainter& painter, const QRectF& box, const Corners& radii, double middle, double width, const Hsla& color) {
    painter.setPen(QPen(color.to_qcolor(), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded_rect_path(box.adjusted(-middle, -middle, middle, middle), grown(radii, middle)));
}

}  // namespace

void set_focus_ring_colors(const FocusRingColors& c) { colors() = c; }
const FocusRingColors& focus_ring_colors() { return colors(); }

QRectF FocusRing::extent() const {
    // An outer ring claims 6 + 1 = 7 pixels on each side, one more than the halo reaches; an inset
    // ring paints within the bounds and needs none.
    const double reach = inset ? 0 : kFocusRingReach + 1;
    return bounds.adjusted(-reach, -reach, reach, reach) & clip;
}

Corners focus_ring_radii(const Element& element) {
    for (const Element* e = &element; e;) {
        if (!e->style().radii.is_zero()) return e->style().radii;
        const Element* inner = nullptr;
        for (const auto& child : e->child_elements())
            if (same_box(child->bounds(), element.bounds())) {
                // Only the first child that fills the box is followed down; its siblings are not
                // tried if that branch has no radii.
                inner = child.get();
                break;
            }
        e = inner;
    }
    return {};
}

QRectF focus_ring_clip(const Element& element, const QRectF& window_rect) {
    QRectF clip = window_rect;
    for (const Element* a = element.parent(); a; a = a->parent()) {
        const Style& s = a->style();
        if (s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible) {
            const auto& w = s.border_widths;
            // Content is clipped inside the borders, so they come off the box. The walk starts at
            // the parent, so an element's own overflow does not cut its ring.
            clip &= a->bounds().adjusted(w.left, w.top, -w.right, -w.bottom);
        }
        if (a->deferred_priority()) break;  // an overlay is painted outside its ancestors' clips
    }
    return clip;
}

void Window::update_focus_ring() {
    std::optional<FocusRing> ring;
    const Element* e = focus_visible_ ? focused_element() : nullptr;
    const InlinePart* part = e ? focused_part() : nullptr;
    // Text inputs draw a ring of their own whenever they have the focus.
    if (e && (part || (is_focus_stop(*e) && !is_text_input(*e))) && !e->geometry().clip.isEmpty()) {
        const auto layers = paint_layers();
        std::size_t layer = 0;
        // The last layer holding the element wins; without a match it stays in layer 0.
        for (std::size_t i = 1; i < layers.size(); ++i)
            if (is_inside(e, layers[i])) layer = i;
        const bool inset = !part && e->interactivity_if_any()->focus_ring_inset;
        QRectF bounds = e->bounds();
        std::vector<QRectF> lines;
        Corners radii = focus_ring_radii(*e);
        if (part) {
            lines = inline_part_rects(*e, *part);
            bounds = inline_part_bounds(*e, *part);
            radii = {kLinkRingRadius, kLinkRingRadius, kLinkRingRadius, kLinkRingRadius};
        }
        ring = FocusRing{e->global_id(), e->element_id(), bounds, std::move(lines), radii,
                         focus_ring_clip(*e, QRectF(QPointF(0, 0), size_)), inset, layer};
    }
    if (ring == focus_ring_) return;
    // The old place is repainted to erase the ring and the new one to draw it; either alone would
    // leave a stale or missing ring.
    if (focus_ring_) damage_->add(focus_ring_->extent());
    if (ring) damage_->add(ring->extent());
    focus_ring_ = std::move(ring);
}

void Window::paint_focus_ring(PaintContext& context, std::size_t layer) const {
    if (!focus_ring_ || focus_ring_->layer != layer || !context.needs(focus_ring_->extent())) return;
    const FocusRing& ring = *focus_ring_;
    const FocusRingColors& c = colors();
    QPainter& p = context.painter();
    p.save();
    p.setClipRect(ring.clip, Qt::IntersectClip);
    // Past the gap the line, and the halo beyond it, outside the box or inside.
    const double side = ring.inset ? -1 : 1;
    const double halo_from = kFocusRingGap + kFocusRingLine;
    const std::vector<QRectF> boxes = ring.lines.empty() ? std::vector<QRectF>{ring.bounds} : ring.lines;
    for (const QRectF& box : boxes) {
        // The halo's middle lies at (3 + 6) / 2 = 4.5 with width 3, covering 3 to 6 from the box;
        // the line's lies at 2.25 with width 1.5, covering 1.5 to 3. A side of -1 mirrors both
        // inward.
        stroke(p, box, ring.radii, side * (halo_from + kFocusRingReach) / 2, kFocusRingReach - halo_from, c.halo);
        stroke(p, box, ring.radii, side * (kFocusRingGap + kFocusRingLine / 2), kFocusRingLine, c.ring);
    }
    p.restore();
}

}  // namespace qui
