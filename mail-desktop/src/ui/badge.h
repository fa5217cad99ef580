// Small markers: the chip of a mail label, the account marker and the status
// pill coloured by a tone.
#pragma once

#include "qui/div.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillery {

enum class Tone : std::uint8_t { Neutral = 0, Success = 1, Accent = 2, Warning = 3, Danger = 4, Teal = 5 };

struct ToneColors {
    qui::Hsla text, background;
};
ToneColors tone_colors(Tone tone);

// A tinted chip with the label's colour dot and its name, at most 160 px wide.
qui::Div label_pill(const QString& name, qui::Hsla color);
qui::Div account_badge(const QString& name, qui::Hsla color);
qui::Div status_badge(const QString& text, Tone tone, std::optional<std::string_view> icon_name = std::nullopt);

}  // namespace quillery
