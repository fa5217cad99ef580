/*
 * Finds the row for a zoom factor by linear search: 1.2 lands on row 2 (1.15).
 */
#include "shell/reading_zoom.h"

#include <cmath>

namespace quillery {

std::size_t nearest_zoom_step(float zoom) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < kZoomSteps.size(); ++i)
        if (std::fabs(kZoomSteps[i].factor - zoom) < std::fabs(kZoomSteps[best].factor - zoom)) best = i;
    return best;
}

}  // namespace quillery
