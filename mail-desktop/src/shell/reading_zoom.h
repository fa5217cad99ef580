// The five text sizes of message bodies offered by the Reading page; the
// zoom setter stores the factor of the chosen row.
#pragma once

#include <array>
#include <cstddef>

namespace quillery {

struct ZoomStep {
    float factor;
    const char* label;  // source text
};

inline constexpr std::array<ZoomStep, 5> kZoomSteps{{{0.9f, "Piccola (90%)"},
                                                     {1.0f, "Normale"},
                                                     {1.15f, "Grande (115%)"},
                                                     {1.3f, "Più grande (130%)"},
                                                     {1.5f, "Molto grande (150%)"}}};

// The row whose factor is nearest to `zoom` (32-bit distances; a tie keeps the earlier row).
std::size_t nearest_zoom_step(float zoom);

}  // namespace quillery
