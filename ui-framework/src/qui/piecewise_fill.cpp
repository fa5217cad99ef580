/*
 * Splits blended fills, rounded outlines and images into pieces that meet on whole device pixels,
 * where a device pixel is a logical coordinate times `dpr`. For an outline, four split lines are
 * derived first; CornerPieces then builds a path for each corner, and the straight runs between
 * them are filled as rectangles, the tall ones in slabs. An outline too small to split is refused
 * before anything is painted, so the caller can still paint it whole.
 */
#include "qui/piecewise_fill.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace qui {

namespace {

// Rows per piece: even a row cut by three edges stays under the raster
// engine's 96 spans.
constexpr int kSlabRows = 30;

// Half the shorter side is the limit, so two corners on one side cannot overlap. The inner max
// keeps the upper bound at zero for a box of negative size, because std::clamp needs its bounds in
// order.
double clamp_radius(double r, const QRectF& box) {
    return std::clamp(r, 0.0, std::max(0.0, std::min(box.width(), box.height()) / 2));
}

// The lines, on whole device pixels, that part a box's corners from its
// straight runs.
struct Splits {
    // In window coordinates, as the box is, not relative to it. The pieces need left < right and
    // top < bottom.
    double left, right, top, bottom;
};

// The four corners of a rounded outline, or of a border ring, each within
// its corner of the splits, built from the same arcs as rounded_rect_path.
class CornerPieces {
public:
    CornerPieces(const QRectF& box, const Corners& r, const Edges<double>& w, bool ring, const Splits& s)
        : box_(box), r_(r), w_(w), ring_(ring), s_(s) {}

    // Qt measures arc angles counter-clockwise from three o'clock, so starting at 180 and sweeping
    // -90 runs from the left side up to the top. The other corners go round the same way, each
    // starting a quarter turn further on. With a zero radius the arc is left out and the lines
    // meet in a square corner.
    QPainterPath top_left() const {
        const double R = r_.top_left, ri = inner(R, w_.left, w_.top);
        QPainterPath p(at(0, y(s_.top)));
        p.lineTo(at(0, R));
        if (R > 0) p.arcTo(rect(0, 0, 2 * R, 2 * R), 180, -90);
        p.lineTo(at(x(s_.left), 0));
        // A ring returns along its inner edge, with the inner arc swept the opposite way, so the
        // path encloses just the band. A solid corner closes through the point where the two
        // splits cross.
        if (ring_) {
            p.lineTo(at(x(s_.left), w_.top));
            p.lineTo(at(w_.left + ri, w_.top));
            if (ri > 0) p.arcTo(rect(w_.left, w_.top, 2 * ri, 2 * ri), 90, 90);
            p.lineTo(at(w_.left, y(s_.top)));
        } else {
            p.lineTo(at(x(s_.left), y(s_.top)));
        }
        p.closeSubpath();
        return p;
    }
    QPainterPath top_right() const {
        const double R = r_.top_right, ri = inner(R, w_.right, w_.top), W = box_.width();
        // The start differs because closeSubpath draws the last side back to it: a ring closes
        // across the band's end at the split, a solid corner closes to the crossing of the splits.
        QPainterPath p(at(x(s_.right), ring_ ? 0 : y(s_.top)));
        p.lineTo(at(x(s_.right), 0));
        p.lineTo(at(W - R, 0));
        if (R > 0) p.arcTo(rect(W - 2 * R, 0, 2 * R, 2 * R), 90, -90);
        p.lineTo(at(W, y(s_.top)));
        if (ring_) {
            p.lineTo(at(W - w_.right, y(s_.top)));
            p.lineTo(at(W - w_.right, w_.top + ri));
            if (ri > 0) p.arcTo(rect(W - w_.right - 2 * ri, w_.top, 2 * ri, 2 * ri), 0, 90);
            p.lineTo(at(x(s_.right), w_.top));
        }
        p.closeSubpath();
        return p;
    }
    QPainterPath bottom_right() const {
        const double R = r_.bottom_right, ri = inner(R, w_.right, w_.bottom), W = box_.width(), H = box_.height();
        QPainterPath p(at(ring_ ? W : x(s_.right), y(s_.bottom)));
        p.lineTo(at(W, y(s_.bottom)));
        p.lineTo(at(W, H - R));
        if (R > 0) p.arcTo(rect(W - 2 * R, H - 2 * R, 2 * R, 2 * R), 0, -90);
        p.lineTo(at(x(s_.right), H));
        if (ring_) {
            p.lineTo(at(x(s_.right), H - w_.bottom));
            p.lineTo(at(W - w_.right - ri, H - w_.bottom));
            if (ri > 0) p.arcTo(rect(W - w_.right - 2 * ri, H - w_.bottom - 2 * ri, 2 * ri, 2 * ri), 270, 90);
            p.lineTo(at(W - w_.right, y(s_.bottom)));
        }
        p.closeSubpath();
        return p;
    }
    QPainterPath bottom_left() const {
        const double R = r_.bottom_left, ri = inner(R, w_.left, w_.bottom), H = box_.height();
        QPainterPath p(at(x(s_.left), ring_ ? H : y(s_.bottom)));
        p.lineTo(at(x(s_.left), H));
        p.lineTo(at(R, H));
        if (R > 0) p.arcTo(rect(0, H - 2 * R, 2 * R, 2 * R), 270, -90);
        p.lineTo(at(0, y(s_.bottom)));
        if (ring_) {
            p.lineTo(at(w_.left, y(s_.bottom)));
            p.lineTo(at(w_.left, H - w_.bottom - ri));
            if (ri > 0) p.arcTo(rect(w_.left, H - w_.bottom - 2 * ri, 2 * ri, 2 * ri), 180, 90);
            p.lineTo(at(x(s_.left), H - w_.bottom));
        }
        p.closeSubpath();
        return p;
    }

private:
    // The inner radius of a ring's corner, as border rings have it.
    static double inner(double r, double side_a, double side_b) { return std::max(0.0, r - std::max(side_a, side_b)); }
    // Box-relative coordinates of the splits, and points of the box.
    double x(double window_x) const { return window_x - box_.left(); }
    double y(double window_y) const { return window_y - box_.top(); }
    QPointF at(double bx, double by) const { return box_.topLeft() + QPointF(bx, by); }
    QRectF rect(double bx, double by, double w, double h) const { return QRectF(at(bx, by), QSizeF(w, h)); }

    QRectF box_;
    Corners r_;
    Edges<double> w_;
    bool ring_;
    Splits s_;
};

}  // namespace

bool fill_blends(const QPainter& painter, const QColor& color) {
    return color.alpha() < 255 || painter.opacity() < 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver;
}

void fill_rect_in_slabs(QPainter& painter, const QRectF& rect, const QColor& color, double dpr) {
    if (rect.isEmpty()) return;
    // A rect of 30 device rows or fewer is already one slab, and an opaque fill gains nothing from
    // being cut.
    if (rect.height() * dpr <= kSlabRows || !fill_blends(painter, color)) {
        painter.fillRect(rect, color);
        return;
    }
    // Cuts are counted from the pixel row that holds the top, not from the top itself, so they
    // land on pixel edges even when the rect does not. At dpr 1, a top of 10.4 and a bottom of
    // 80.4 give slabs 10.4 to 40, 40 to 70 and 70 to 80.4.
    const int first_row = static_cast<int>(std::floor(rect.top() * dpr));
    double top = rect.top();
    for (int k = 1; top < rect.bottom(); ++k) {
        const double bottom = std::min((first_row + k * kSlabRows) / dpr, rect.bottom());
        painter.fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), color);
        top = bottom;
    }
}

bool fill_outline_in_pieces(QPainter& painter, const QRectF& box, const Corners& radii, const Edges<double>& widths, bool ring,
                            const QColor& color, double dpr) {
    if (box.height() * dpr <= kSlabRows) return false;
    const Corners r{clamp_radius(radii.top_left, box), clamp_radius(radii.top_right, box),
                    clamp_radius(radii.bottom_right, box), clamp_radius(radii.bottom_left, box)};
    // Zero widths keep a background's splits dependent on its radii alone.
    const Edges<double> w = ring ? widths : Edges<double>{};
    // Borders that meet or overlap leave no hole, so there is no ring to trace.
    if (ring && (box.width() <= w.left + w.right || box.height() <= w.top + w.bottom)) return false;
    // Splits round towards the middle of the box, so each corner block holds its whole curve and
    // border width. At dpr 1, a left edge of 10.3 with radius 8 gives 18.3, rounded up to 19; a
    // right edge of 100.3 gives 92.3, rounded down to 92.
    const Splits s{std::ceil((box.left() + std::max({r.top_left, r.bottom_left, w.left})) * dpr) / dpr,
                   std::floor((box.right() - std::max({r.top_right, r.bottom_right, w.right})) * dpr) / dpr,
                   std::ceil((box.top() + std::max({r.top_left, r.top_right, w.top})) * dpr) / dpr,
                   std::floor((box.bottom() - std::max({r.bottom_left, r.bottom_right, w.bottom})) * dpr) / dpr};
    // This must stay ahead of the first fill: returning false promises that nothing was painted.
    if (s.left >= s.right || s.top >= s.bottom) return false;

    const CornerPieces corners(box, r, w, ring, s);
    for (const QPainterPath& piece : {corners.top_left(), corners.top_right(), corners.bottom_right(), corners.bottom_left()})
        painter.fillPath(piece, color);
    const double run = s.right - s.left, side = s.bottom - s.top;
    if (!ring) {
        painter.fillRect(QRectF(s.left, box.top(), run, s.top - box.top()), color);
        painter.fillRect(QRectF(s.left, s.bottom, run, box.bottom() - s.bottom), color);
        // The corners end at the top and bottom splits, so the middle band can span the full width
        // of the box without covering them.
        fill_rect_in_slabs(painter, QRectF(box.left(), s.top, box.width(), side), color, dpr);
        return true;
    }
    if (w.top > 0) painter.fillRect(QRectF(s.left, box.top(), run, w.top), color);
    if (w.bottom > 0) painter.fillRect(QRectF(s.left, box.bottom() - w.bottom, run, w.bottom), color);
    // The sides run between the splits alone, because the corner paths already include their ends
    // of the border.
    if (w.left > 0) fill_rect_in_slabs(painter, QRectF(box.left(), s.top, w.left, side), color, dpr);
    if (w.right > 0) fill_rect_in_slabs(painter, QRectF(box.right() - w.right, s.top, w.right, side), color, dpr);
    return true;
}

void draw_image_in_slabs(QPainter& painter, QPointF at, const QImage& image, const QRectF& area, double dpr) {
    // The raster engine puts an image at the device pixel nearest to `at`.
    const int origin_x = static_cast<int>(std::floor(at.x() * dpr + 0.5)), origin_y = static_cast<int>(std::floor(at.y() * dpr + 0.5));
    // The area is rounded inwards, so a pixel partly inside it is left out. QRect takes an
    // inclusive bottom-right point, hence the -1: at dpr 1, 10.2 to 20.7 becomes pixels 11 to 19.
    const QRect device_area(QPoint(static_cast<int>(std::ceil(area.left() * dpr)), static_cast<int>(std::ceil(area.top() * dpr))),
                            QPoint(static_cast<int>(std::floor(area.right() * dpr)) - 1, static_cast<int>(std::floor(area.bottom() * dpr)) - 1));
    const QRect part = QRect(origin_x, origin_y, image.width(), image.height()).intersected(device_area);
    // part.bottom() is the last row itself. When nothing overlaps, the intersection is a null
    // QRect whose bottom is -1, and the loop does not run.
    for (int top = part.top(); top <= part.bottom(); top += kSlabRows) {
        const QRect slab(part.left(), top, part.width(), std::min(kSlabRows, part.bottom() + 1 - top));
        // The target is in logical units and the source in image pixels, so the slab is divided by
        // `dpr` for one and moved back by the image's origin for the other. Both then cover the
        // same number of device pixels, and the image is not rescaled.
        painter.drawImage(QRectF(QPointF(slab.topLeft()) / dpr, QSizeF(slab.size()) / dpr), image,
                          QRectF(slab.translated(-origin_x, -origin_y)));
    }
}

}  // namespace qui
