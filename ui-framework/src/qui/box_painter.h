#pragma once

#include "qui/style.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

class QPainter;

namespace qui {

QPainterPath rounded_rect_path(const QRectF& rect, const Corners& radii);

// Backgrounds, borders and shadows of a box. Blurred shadow masks are cached
// by size, radii, blur and spread, so a frame redraws them by blitting.
class BoxPainter {
public:
    static void paint_outer_shadows(QPainter& painter, const QRectF& box, const Style& style, double dpr);
    static void paint_inset_shadows(QPainter& painter, const QRectF& box, const Style& style, double dpr);
    static void paint_background(QPainter& painter, const QRectF& box, const Style& style, double dpr);
    // The background only within `part`, whole pixels of the window.
    static void paint_background_within(QPainter& painter, const QRectF& box, const Style& style, const QRegion& part, double dpr);
    static void paint_border(QPainter& painter, const QRectF& box, const Style& style, double dpr);

    static std::size_t cached_shadow_count();
    static void clear_cache();
};

// Blurs an image in place with three box passes (close to a Gaussian of the
// given standard deviation, in pixels of the image).
void blur_image(QImage& image, double sigma);

}  // namespace qui
