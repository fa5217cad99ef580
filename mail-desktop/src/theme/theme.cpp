/*
 * Turns literal sRGB pairs into a full set of HSLA colours and keeps one installed set for the
 * whole process. build_theme takes the light or dark half of each pair and converts it;
 * install_theme copies the result into a static instance, then passes matching colours to the
 * scroll bars and the focus ring. current_theme returns a reference to that same instance, so a
 * reference held across an install shows the new colours. Hex text from outside goes through the
 * same conversion as the built-in values.
 */
#include "theme/theme.h"

#include "theme/scroll_bar_colors.h"
#include "theme/focus_ring_colors.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

struct Pair {
    std::uint32_t light, dark;
};

struct AccentColors {
    std::uint32_t accent_light, accent_dark, strong_light, strong_dark, soft_light, soft_dark, line_light,
        line_dark, c300, c950;
};

// Rows stand in accent index order, the order of kAccentNames, and columns in the field order of
// AccentColors. The fields share one type, so a swapped column compiles and shows only as a wrong
// colour.
constexpr std::array<AccentColors, kAccentCount> kAccents{{
    {0x0D44E8, 0x4C7BFF, 0x0A31A6, 0x3A64E0, 0xEEF3FE, 0x1B2740, 0xC9D8FB, 0x2D4372, 0x42AEF7, 0x041855},
    {0x4F46E5, 0x818CF8, 0x3730A3, 0x6366F1, 0xEFEEFD, 0x22213F, 0xD0CDFA, 0x3A3874, 0xA5B4FC, 0x1E1B4B},
    {0x7C3AED, 0xA78BFA, 0x5B21B6, 0x8B5CF6, 0xF4EEFE, 0x2A1F40, 0xDCCBFB, 0x46347A, 0xC4B5FD, 0x2E1065},
    {0x0F8A7E, 0x2DD4BF, 0x0B6B62, 0x14B8A6, 0xE8F5F3, 0x14302D, 0xBFE3DE, 0x225650, 0x5EEAD4, 0x042F2E},
    {0xE2620B, 0xFB923C, 0xB44D08, 0xF97316, 0xFDF1E8, 0x36230F, 0xF8D3B6, 0x6A3E19, 0xFDBA74, 0x431407},
    {0x2B2D33, 0x6B7079, 0x121316, 0x575B63, 0xF0F1F3, 0x2A2C30, 0xD5D8DE, 0x44474D, 0x9CA3AF, 0x000000},
}};

qui::Hsla pick(Pair pair, bool dark) { return srgb_to_hsla(dark ? pair.dark : pair.light); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Built on first use and then overwritten in place, never replaced by another object, which keeps
// references from current_theme valid.
Theme& installed() {
    static Theme theme = build_theme(false, 0);
    return theme;
}

}  // namespace

qui::Hsla srgb_to_hsla(std::uint32_t rgb, float alpha) {
    const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    const float l = (max + min) * 0.5f;
    float s = 0.0f;
    // Black and white have d = 0 and would also make the divisor 0, giving NaN, so their
    // saturation stays 0.
    if (l != 0.0f && l != 1.0f) s = l < 0.5f ? d / (2.0f * l) : d / (2.0f - 2.0f * l);
    float h = 0.0f;
    // A grey has equal channels and no hue; skipping it avoids a division by d = 0.
    if (d != 0.0f) {
        if (max == r) {
            // fmod keeps the sign of its first argument, so a red with more blue than green comes
            // out negative and is moved up one turn. For 0xFF0080, (0 - 0.502) / 1 becomes 5.498,
            // and the hue is about 0.916.
            h = std::fmod((g - b) / d, 6.0f);
            if (h < 0.0f) h += 6.0f;
            h /= 6.0f;
        } else if (max == g) {
            h = ((b - r) / d + 2.0f) / 6.0f;
        } else {
            h = ((r - g) / d + 4.0f) / 6.0f;
        }
    }
    return {h, s, l, alpha};
}

Theme build_theme(bool dark, std::uint8_t accent_index) {
    // An index past the table reads the last row instead of running off the array: 9 gives row 5.
    const AccentColors& a = kAccents[std::min<std::size_t>(accent_index, kAccentCount - 1)];
    Theme t;
    t.background = pick({0xF7F8FA, 0x151618}, dark);
    t.background_alt = pick({0xF2F3F6, 0x18191C}, dark);
    t.surface = pick({0xFFFFFF, 0x1D1E21}, dark);
    t.surface_subtle = pick({0xF5F6F8, 0x24262A}, dark);
    t.surface_hover = pick({0xEFF1F4, 0x2B2D32}, dark);
    t.border = pick({0xE6E8EC, 0x2F3136}, dark);
    t.border_strong = pick({0xD5D8DE, 0x3E4147}, dark);
    t.text = pick({0x161618, 0xEDEEF0}, dark);
    t.text_secondary = pick({0x4D535E, 0xB0B4BB}, dark);
    t.text_muted = pick({0x80868F, 0x7C8088}, dark);
    t.accent = pick({a.accent_light, a.accent_dark}, dark);
    t.accent_strong = pick({a.strong_light, a.strong_dark}, dark);
    t.accent_soft = pick({a.soft_light, a.soft_dark}, dark);
    t.accent_line = pick({a.line_light, a.line_dark}, dark);
    // The numbered accent shades and white ignore `dark`: they take the same value in both
    // appearances.
    t.accent_300 = srgb_to_hsla(a.c300);
    t.accent_600 = srgb_to_hsla(a.accent_light);
    t.accent_800 = srgb_to_hsla(a.strong_light);
    t.accent_950 = srgb_to_hsla(a.c950);
    t.white = srgb_to_hsla(0xFFFFFF);
    t.text_alt = t.text;
    t.popover = pick({0xFFFFFF, 0x141518}, dark);
    t.ink = pick({0x161618, 0x000000}, dark);
    t.teal = pick({0x2E9474, 0x3DBB96}, dark);
    t.teal_soft = pick({0xE8F3EF, 0x16302A}, dark);
    t.success_soft = pick({0xE9F3EC, 0x18291E}, dark);
    t.success = pick({0x2B7A4B, 0x7CCB98}, dark);
    t.warning_soft = pick({0xFAF1E1, 0x2E2615}, dark);
    t.warning = pick({0x9A5B0B, 0xE2AE5C}, dark);
    t.danger_soft = pick({0xFBEAE8, 0x331B1A}, dark);
    t.danger = pick({0xB8352B, 0xF08A80}, dark);
    t.neutral_grey = srgb_to_hsla(0x787882);
    t.accent_index = accent_index;
    t.dark = dark;
    return t;
}

// Blanks go before the "#" signs, so " #4C6FFF " parses, while a blank after a "#" or between
// digits leads to the fallback.
qui::Hsla parse_hex_color(std::string_view text, qui::Hsla fallback) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Eight digits fill the 32 bits of `value` exactly, so the shifts below lose nothing.
    if (text.size() != 6 && text.size() != 8) return fallback;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = hex_digit(c);
        if (digit < 0) return fallback;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    if (text.size() == 6) return srgb_to_hsla(value);
    // The last byte is the alpha: "4C6FFF80" gives the colour 0x4C6FFF with alpha 128 / 255, about
    // 0.5.
    return srgb_to_hsla(value >> 8, static_cast<float>(value & 0xFF) / 255.0f);
}

const Theme& current_theme() { return installed(); }

void install_theme(const Theme& theme) {
    installed() = theme;
    qui::install_scroll_bar_style(scroll_bar_style_for(theme));
    install_focus_ring_colors(theme);
}

}  // namespace quillery
