/*
 * Runs the caller's paint function between save and restore, so its painter changes do not leak.
 */
#include "qui/canvas.h"

#include "qui/paint_context.h"

#include <QPainter>

namespace qui {

void Canvas::paint_content(PaintContext& context) {
    if (!paint_) return;
    QPainter& p = context.painter();
    p.save();
    paint_(p, bounds());
    p.restore();
}

}  // namespace qui
