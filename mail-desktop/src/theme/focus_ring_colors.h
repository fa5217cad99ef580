// The keyboard focus ring in the theme's colours: the pair a focused text
// field draws, so every focused control looks alike.
#pragma once

#include "qui/focus_ring.h"
#include "theme/theme.h"

namespace quillery {

inline void install_focus_ring_colors(const Theme& theme) {
    qui::set_focus_ring_colors({theme.accent.alpha_mul(0.8f), theme.accent.alpha_mul(0.18f)});
}

}  // namespace quillery
