// Rows that draw a hover and a selection highlight through the motion
// helpers, as the sidebar and the message list do.
#pragma once

#include "qui/div.h"
#include "qui/window.h"

#include <string>

namespace quillery::test {

struct MotionRows {
    int count = 2;
    int selected = 0;

    // Row i is "row-{i}", its layers "row-{i}-hover" and "row-{i}-selection".
    qui::AnyElement render(qui::Window& window) const;
};

// The highlight layer of a row, or null when the row carries none.
qui::Element* layer(qui::Window& window, int row, const char* kind);
// Its opacity; -1 when the layer is absent.
double layer_opacity(qui::Window& window, int row, const char* kind);

}  // namespace quillery::test
