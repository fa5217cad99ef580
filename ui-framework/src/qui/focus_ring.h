// The ring around the element that holds the keyboard's focus, drawn while
// the focus came from the keyboard.
#pragma once

#include "qui/color.h"
#include "qui/style.h"

#include <QRectF>
#include <cstddef>
#include <string>
#include <vector>

namespace qui {

class Element;

// The theme's colours of the ring: a line hugging the element and a wider,
// fainter halo beyond it.
struct FocusRingColors {
    Hsla ring = hsla(0.59f, 0.9f, 0.52f, 0.8f);
    Hsla halo = hsla(0.59f, 0.9f, 0.52f, 0.18f);
};
void set_focus_ring_colors(const FocusRingColors& colors);
const FocusRingColors& focus_ring_colors();

// The ring stands off the element by a gap, so that it shows on a control of
// its own colour; the halo lies beyond the line. How far it reaches past
// (or, inset, into) the element's bounds.
inline constexpr double kFocusRingGap = 1.5;
inline constexpr double kFocusRingLine = 1.5;
inline constexpr double kFocusRingReach = 6;

// Where one frame draws the ring.
struct FocusRing {
    std::string global_id;
    std::string element_id;
    // The element's bounds, the ring's corner radii there, and what of it shows.
    QRectF bounds;
    // A link among words rings each line it runs over; bounds holds them all.
    std::vector<QRectF> lines;
    Corners radii;
    QRectF clip;
    bool inset = false;
    // The paint layer the element lies in: the ring is drawn right after it.
    std::size_t layer = 0;
    // Where the ring paints, clip applied.
    QRectF extent() const;
    bool operator==(const FocusRing&) const = default;
};

// The radii the ring follows: the element's own or, when it has none, those
// of the first descendant filling the same box (a wrapper around a button).
Corners focus_ring_radii(const Element& element);
// The part of the window the ring around the element may show in: the
// clips of the ancestors that clip, up to its paint layer.
QRectF focus_ring_clip(const Element& element, const QRectF& window_rect);

}  // namespace qui
