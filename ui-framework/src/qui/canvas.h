/*
 * An element that hands its painting to a function given at construction.
 */
#pragma once

#include "qui/fluent.h"

class QPainter;

namespace qui {

// Custom painting inside a laid-out box.
class Canvas : public Element, public StyleBuilder<Canvas>, public InteractiveBuilder<Canvas> {
public:
    using PaintFn = std::function<void(QPainter&, const QRectF&)>;
    explicit Canvas(PaintFn paint) : paint_(std::move(paint)) {}
    void paint_content(PaintContext& context) override;

private:
    // Called with the painter and the element's bounds; when empty, nothing is painted.
    PaintFn paint_;
};

inline Canvas canvas(Canvas::PaintFn paint) { return Canvas(std::move(paint)); }

}  // namespace qui
