// Resizing of RGBA pictures with a Lanczos filter of radius 3, in two
// separable passes over premultiplied colour, so transparent pixels lend no
// colour to their neighbours.
#pragma once

#include <cstdint>

#include "images/image_decoding.h"

namespace quillery::sender_icons {

// The picture at width x height (both at least 1).
RgbaImage lanczos3_resize(const RgbaImage& source, uint32_t width, uint32_t height);

}  // namespace quillery::sender_icons
