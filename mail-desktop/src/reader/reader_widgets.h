// Small pieces of the message card: the attachment chip, the multicoloured
// glow around AI output while the local model writes, the entrance of a
// panel, and the turning spinner.
#pragma once

#include "qui/div.h"
#include "qui/element.h"
#include "qui/style.h"
#include "theme/theme.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

struct AttachmentChipState {
    QString name;
    std::optional<QString> size_text;
    std::size_t index = 0;
    Theme theme;
    bool busy = false;
};

qui::AnyElement attachment_chip(const AttachmentChipState& state, bool open);

// The AI palette (orange, pink, violet, blue) run through once per unit of phase.
qui::Hsla ai_glow_color(float phase);

// The glow at a phase and intensity: a gradient (from, to, angle in degrees)
// and three coloured shadows.
struct AiGlow {
    qui::Hsla from, to;
    float angle = 0;
    std::vector<qui::BoxShadow> shadows;
};
AiGlow ai_glow(float phase, float intensity);

// Frames `element` (whose corners have `radius`) with the glow while
// `working`, and fades the glow out once, after it ends.
qui::AnyElement ai_glow_frame(const std::string& id, bool working, float radius, qui::AnyElement element);

// Fades in while sliding up by `distance`, once per element id.
qui::AnyElement entrance_animation(qui::AnyElement element, std::string id, float distance,
                                   std::chrono::milliseconds duration);

// The "arrow.clockwise" icon turning once every 0.9 s ("reader-spinner").
qui::AnyElement reader_spinner(double size, qui::Hsla color);

}  // namespace quillery
