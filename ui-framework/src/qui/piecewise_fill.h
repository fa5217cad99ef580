#pragma once

#include "qui/style.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace qui {

// Qt's raster engine hands every blend of 96 spans or more to its thread
// pool and waits for it. For a border, a band of shadow or a translucent
// fill, a few pixels to a row, the hand-over costs many times what the
// pixels do, so these are painted in pieces of fewer rows. The pieces meet
// along pixel edges, so every pixel is painted once, as a single fill would.

// Whether a fill in `color` blends with what lies beneath (an opaque fill
// replaces it, which the raster engine does without its pool).
bool fill_blends(const QPainter& painter, const QColor& color);

// fillRect, in slabs of few rows when it blends.
void fill_rect_in_slabs(QPainter& painter, const QRectF& rect, const QColor& color, double dpr);

// A box's background (`ring` false) or its border (`ring` true, of
// `widths`) with rounded corners, in pieces: each corner inside the whole
// pixels around it, the straight runs between as rectangles. False when
// the box is too small for pieces, and nothing was painted.
bool fill_outline_in_pieces(QPainter& painter, const QRectF& box, const Corners& radii, const Edges<double>& widths, bool ring,
                            const QColor& color, double dpr);

// Draws `image` (made at `dpr`) with its top-left at `at`, only within
// `area`, in slabs of few rows.
void draw_image_in_slabs(QPainter& painter, QPointF at, const QImage& image, const QRectF& area, double dpr);

}  // namespace qui
