/*
 * Measures an image for layout and paints it scaled into the element's box. Both steps start from
 * the pixels' device-independent size, so a high-resolution image takes its logical size. fit_rect
 * turns that size and the bounds into the target rectangle, and paint_content draws there under a
 * clip.
 */
#include "qui/image.h"

#include "qui/box_painter.h"
#include "qui/fingerprint.h"
#include "qui/paint_context.h"

#include <QPainter>
#include <algorithm>

namespace qui {

QRectF fit_rect(QSizeF source, const QRectF& box, ObjectFit fit) {
    if (source.isEmpty() || box.isEmpty() || fit == ObjectFit::Fill) return box;
    const double sx = box.width() / source.width(), sy = box.height() / source.height();
    // A 200x100 source in a 100x100 box has ratios 0.5 and 1: Contain gives a centred 100x50,
    // Cover a centred 200x100 that sticks out sideways.
    double scale = fit == ObjectFit::Cover ? std::max(sx, sy) : std::min(sx, sy);
    if (fit == ObjectFit::ScaleDown) scale = std::min(1.0, scale);
    const QSizeF size = source * scale;
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

std::optional<QSizeF> Image::measure(std::optional<double> width, std::optional<double> height) {
    QSizeF natural = pixels_.deviceIndependentSize();
    if (natural.isEmpty()) return QSizeF();
    if (width && !height) return QSizeF(*width, *width * natural.height() / natural.width());
    if (height && !width) return QSizeF(*height * natural.width() / natural.height(), *height);
    return natural;
}

std::optional<std::uint64_t> Image::layout_fingerprint() const {
    if (!is_exactly<Image>()) return std::nullopt;
    // The fit is left out here because it changes only the painting, not the measured size.
    const QSizeF natural = pixels_.deviceIndependentSize();
    return Fingerprint().add(natural.width()).add(natural.height()).value();
}

std::optional<std::uint64_t> Image::content_fingerprint() const {
    if (!is_exactly<Image>()) return std::nullopt;
    return Fingerprint().add(pixels_.cacheKey()).add(fit_).value();
}

void Image::paint_content(PaintContext& context) {
    if (pixels_.isNull()) return;
    QPainter& p = context.painter();
    const QRectF box = bounds();
    p.save();
    // Cover can reach beyond the box, so square corners need a clip too.
    if (style().radii.is_zero()) p.setClipRect(box, Qt::IntersectClip);
    else p.setClipPath(rounded_rect_path(box, style().radii), Qt::IntersectClip);
    p.drawImage(fit_rect(pixels_.deviceIndependentSize(), box, fit_), pixels_);
    p.restore();
}

}  // namespace qui
