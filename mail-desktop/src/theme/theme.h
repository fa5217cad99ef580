// The program's colour scheme: 31 colour roles built from the appearance
// (light or dark) and one of six accents. Views hold no colours of their own;
// they read the installed theme each time they render.
#pragma once

#include "qui/color.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace quillery {

struct Theme {
    qui::Hsla background, background_alt, surface, surface_subtle, surface_hover, border, border_strong,
        text, text_secondary, text_muted;
    qui::Hsla accent, accent_strong, accent_soft, accent_line, accent_300, accent_600, accent_800, accent_950;
    qui::Hsla white, text_alt, popover, ink, teal, teal_soft, success_soft, success, warning_soft, warning,
        danger_soft, danger, neutral_grey;
    std::uint8_t accent_index = 0;
    bool dark = false;

    bool operator==(const Theme&) const = default;
};

inline constexpr std::size_t kAccentCount = 6;
// The `accent` preference values and the labels the appearance page shows, in index order.
inline constexpr std::array<std::string_view, kAccentCount> kAccentNames{"blue",   "indigo", "violet",
                                                                         "teal",   "orange", "graphite"};
inline constexpr std::array<std::string_view, kAccentCount> kAccentLabels{
    "Azzurro", "Indaco", "Viola", "Verde acqua", "Arancio", "Grafite"};

// The exact sRGB to HSLA conversion of a 0xRRGGBB value (hue in turns).
qui::Hsla srgb_to_hsla(std::uint32_t rgb, float alpha = 1.0f);

// accent_index must be 0..5.
Theme build_theme(bool dark, std::uint8_t accent_index);

// "#RRGGBB" or "#RRGGBBAA" (any number of leading "#", blanks around), else the fallback.
qui::Hsla parse_hex_color(std::string_view text, qui::Hsla fallback);

// The installed theme, a UI-thread global; the light theme of the first
// accent until one is installed.
const Theme& current_theme();
void install_theme(const Theme& theme);

}  // namespace quillery
