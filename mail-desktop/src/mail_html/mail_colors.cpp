/*
 * Chooses the colours for a mail's text, backgrounds and lines. A light theme shows declared
 * colours as they are, while a dark one sends them through dark_mail_filter, except for near-black
 * text and near-white backgrounds, which take the theme's own colours. Undeclared text and line
 * colours also come from the theme.
 */
#include "mail_html/mail_colors.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

qui::Hsla filtered(const CssColor& color) {
    const auto [r, g, b] = dark_mail_filter(color.r, color.g, color.b);
    return css_to_hsla({r, g, b, color.a});
}

}  // namespace

std::array<float, 3> dark_mail_filter(float r, float g, float b) {
    // Each channel is inverted into a narrower range and then mixed. The weights of each row add
    // up to 1, so greys stay grey: white becomes 0.115 and black 0.885. Strong colours can leave
    // the range, hence the clamp.
    const float ri = 0.885f - 0.77f * r, gi = 0.885f - 0.77f * g, bi = 0.885f - 0.77f * b;
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {unit(-0.574f * ri + 1.43f * gi + 0.144f * bi), unit(0.426f * ri + 0.43f * gi + 0.144f * bi),
            unit(0.426f * ri + 1.43f * gi - 0.856f * bi)};
}

qui::Hsla css_to_hsla(const CssColor& color) {
    const float r = color.r, g = color.g, b = color.b;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    const float d = max - min;
    const float l = (max + min) / 2;
    float s = 0;
    // The tests on l keep both divisors from being 0.
    if (d != 0 && l != 0 && l != 1) s = l < 0.5f ? d / (2 * l) : d / (2 - 2 * l);
    float h = 0;
    if (d != 0) {
        if (max == r) h = std::fmod((g - b) / d, 6.0f);
        else if (max == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which wraps to 0.917.
        if (h < 0) h += 1;
    }
    return {h, s, l, color.a};
}

qui::Hsla mail_text_color(const Theme& theme, const std::optional<CssColor>& color,
                          std::optional<std::uint32_t> link, std::uint8_t quote) {
    if (color) {
        if (!theme.dark) return css_to_hsla(*color);
        if (std::max({color->r, color->g, color->b}) < 0.16f) return theme.text;
        return filtered(*color);
    }
    if (link) return theme.accent;
    if (quote == 0) return theme.text;
    return quote == 1 ? theme.text_secondary : theme.text_muted;
}

std::optional<qui::Hsla> mail_background_color(const Theme& theme, const std::optional<CssColor>& color) {
    // Written as a negation so that a NaN alpha also counts as no background.
    if (!color || !(color->a > 0.01f)) return std::nullopt;
    if (!theme.dark) return css_to_hsla(*color);
    if (std::min({color->r, color->g, color->b}) > 0.99f) return theme.surface;
    return filtered(*color);
}

qui::Hsla mail_line_color(const Theme& theme, const std::optional<CssColor>& color) {
    if (!color) return theme.border_strong;
    return theme.dark ? filtered(*color) : css_to_hsla(*color);
}

}  // namespace quillery
