#pragma once

#include "qui/color.h"

namespace qui {

// The colours of the overlay scroll bars: the thumb at rest, under the
// pointer and held, and the track while the pointer is over it. A neutral
// grey until the program installs its theme's.
struct ScrollBarStyle {
    Hsla thumb = black().with_alpha(0.28f);
    Hsla thumb_hover = black().with_alpha(0.42f);
    Hsla thumb_pressed = black().with_alpha(0.55f);
    Hsla track = black().with_alpha(0.05f);
    bool operator==(const ScrollBarStyle&) const = default;
};

// A UI-thread global, read whenever a bar is painted.
const ScrollBarStyle& scroll_bar_style();
void install_scroll_bar_style(const ScrollBarStyle& style);

}  // namespace qui
