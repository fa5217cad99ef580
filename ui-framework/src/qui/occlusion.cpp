#include "qui/occlusion.h"

#include "qui/element.h"
#include "qui/frame_caches.h"
#include "qui/paint_context.h"

#include <cmath>

namespace qui {

namespace {

// Smaller boxes are not worth the bookkeeping.
constexpr double kLeastArea = 64 * 64;
// How far down through children without a background of their own to look.
constexpr int kDeepest = 6;

bool large(const QRectF& r) { return r.width() * r.height() >= kLeastArea; }

// The pixels lying wholly inside `r`.
QRect whole_pixels(const QRectF& r) {
    const int left = static_cast<int>(std::ceil(r.left())), top = static_cast<int>(std::ceil(r.top()));
    const int right = static_cast<int>(std::floor(r.right())), bottom = static_cast<int>(std::floor(r.bottom()));
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The whole pixels of a box away from its rounded corners, which are
// painted only in part along their curve.
QRegion inside_corners(const QRectF& box, const Corners& r) {
    if (r.is_zero()) return QRegion(whole_pixels(box));
    const double top = std::max(r.top_left, r.top_right), bottom = std::max(r.bottom_left, r.bottom_right);
    const double left = std::max(r.top_left, r.bottom_left), right = std::max(r.top_right, r.bottom_right);
    return QRegion(whole_pixels(box.adjusted(0, top, 0, -bottom))).united(whole_pixels(box.adjusted(left, 0, -right, 0)));
}

bool clips_rounded(const Style& s) {
    return (s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible) && !s.radii.is_zero();
}

// Adds the pixels the element's descendants paint over with an opaque
// background of their own.
void add_cover(const Element& element, QRegion& cover, int depth) {
    for (const auto& child : element.child_elements()) {
        if (child->deferred_priority()) continue;  // a layer of its own
        const Style& s = child->style();
        if (s.display == Display::None || s.opacity < 1 || !s.transform.is_identity()) continue;
        const QRectF& visible = child->geometry().clip;
        if (!large(visible)) continue;
        if (s.background && s.background->a >= 1)
            cover += inside_corners(child->bounds(), s.radii).intersected(whole_pixels(visible));
        else if (depth < kDeepest && !clips_rounded(s))
            add_cover(*child, cover, depth + 1);
    }
}

}  // namespace

std::optional<QRegion> shown_background(const Element& element, const PaintContext& context) {
    if (!frame_caches_enabled() || element.child_elements().empty() || context.inside_rounded_clip()) return std::nullopt;
    // Children hide it only where they are painted opaque, whole pixel by
    // whole pixel.
    const QPainter& p = context.painter();
    const double dpr = context.device_pixel_ratio();
    if (p.opacity() < 1 || !p.worldTransform().isIdentity() || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        dpr != std::floor(dpr))
        return std::nullopt;
    const QRectF painted = element.bounds().intersected(element.geometry().clip);
    if (!large(painted)) return std::nullopt;
    QRegion cover;
    add_cover(element, cover, 0);
    if (cover.isEmpty()) return std::nullopt;
    // At its own rounded corners (a shape or a clip) the children's pixels
    // are partly its own.
    cover &= inside_corners(element.bounds(), element.style().radii);
    QRegion needed(painted.toAlignedRect());
    if (context.damage()) needed &= *context.damage();
    if (!cover.intersects(needed)) return std::nullopt;
    return needed.subtracted(cover);
}

}  // namespace qui
