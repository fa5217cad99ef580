/*
 * Checks how a theme is built from an appearance flag and an accent index, how hex colours are
 * parsed, and what installing a theme changes. Building yields a plain value that can be compared
 * as a whole, whereas installing replaces a theme shared by the process and recolours the scroll
 * bars. The tests that install therefore finish by putting the light theme with accent 0 back, so
 * later tests do not inherit theirs.
 */
#include "theme/theme.h"

#include "qui/scroll_bar_style.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

// Compares channel by channel with a tolerance, as the expected values are rounded to four
// decimals. Hue is not treated as a circle, so 0 and 1 would count as different.
void expect_near(const qui::Hsla& actual, const qui::Hsla& expected) {
    EXPECT_NEAR(actual.h, expected.h, 1e-4);
    EXPECT_NEAR(actual.s, expected.s, 1e-4);
    EXPECT_NEAR(actual.l, expected.l, 1e-4);
    EXPECT_NEAR(actual.a, expected.a, 1e-4);
}

TEST(Theme, LightAndDarkRolesOfTheBlueAccent) {
    const Theme light = build_theme(false, 0);
    expect_near(light.background, {0.6111f, 0.2308f, 0.9745f, 1});
    expect_near(light.accent, {0.6248f, 0.8939f, 0.4804f, 1});
    const Theme dark = build_theme(true, 0);
    expect_near(dark.background, {0.6111f, 0.0667f, 0.0882f, 1});
    expect_near(dark.accent, {0.6229f, 1.0f, 0.6490f, 1});
    EXPECT_EQ(light.surface, (qui::Hsla{0, 0, 1, 1}));
    EXPECT_EQ(dark.ink, (qui::Hsla{0, 0, 0, 1}));
    EXPECT_EQ(dark.text_alt, dark.text);
}

TEST(Theme, AccentRolesThatIgnoreTheAppearance) {
    const Theme graphite = build_theme(true, 5);
    EXPECT_EQ(graphite.accent, srgb_to_hsla(0x6B7079));
    EXPECT_EQ(graphite.accent_600, srgb_to_hsla(0x2B2D33));
    EXPECT_EQ(graphite.accent_950, (qui::Hsla{0, 0, 0, 1}));
    // The same shade serves as accent_800 in the dark theme and accent_strong in the light one, so
    // changing either alone breaks this.
    EXPECT_EQ(graphite.accent_800, build_theme(false, 5).accent_strong);
    EXPECT_EQ(graphite.accent_index, 5);
    EXPECT_TRUE(graphite.dark);
    EXPECT_EQ(build_theme(true, 5), graphite);
}

TEST(Theme, ParsesHexColoursOrFallsBack) {
    const qui::Hsla fallback{0.5f, 0.5f, 0.5f, 1};
    const qui::Hsla expected = srgb_to_hsla(0x4C6FFF);
    // Surrounding blanks and any number of leading hashes are dropped, and letter case does not
    // matter.
    for (const char* text : {"#4C6FFF", "#4c6fff", "4C6FFF", "##4C6FFF", "  #4C6FFF \t"}) {
        EXPECT_EQ(parse_hex_color(text, fallback), expected) << text;
    }
    // Two extra digits set the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    expect_near(parse_hex_color("4C6FFF80", fallback), expected.with_alpha(128.0f / 255.0f));
    EXPECT_EQ(parse_hex_color("4C6FFF00", fallback).a, 0.0f);
    // Six or eight digits are needed, so the three-digit short form and seven digits fail. A blank
    // after the hash is not trimmed. Failure returns the caller's fallback unchanged.
    for (const char* text : {"#FFF", "", "#", "#4C6FFG", "# 4C6FFF", "#4C6FFF1"}) {
        EXPECT_EQ(parse_hex_color(text, fallback), fallback) << text;
    }
}

TEST(Theme, InstallReplacesTheWholeValue) {
    install_theme(build_theme(true, 3));
    EXPECT_TRUE(current_theme().dark);
    EXPECT_EQ(current_theme().accent_index, 3);
    install_theme(build_theme(false, 0));
}

TEST(Theme, InstallingAThemeColoursTheScrollBars) {
    for (const bool dark : {false, true}) {
        const Theme theme = build_theme(dark, 2);
        install_theme(theme);
        const qui::ScrollBarStyle& bars = qui::scroll_bar_style();
        // Bars are tinted with white on dark and with ink on light; the thumb's opacity rises from
        // rest through hover to pressed.
        const qui::Hsla base = dark ? theme.white : theme.ink;
        EXPECT_EQ(bars.thumb, base.with_alpha(0.28f)) << dark;
        EXPECT_EQ(bars.thumb_hover, base.with_alpha(0.42f)) << dark;
        EXPECT_EQ(bars.thumb_pressed, base.with_alpha(0.55f)) << dark;
        EXPECT_EQ(bars.track, base.with_alpha(dark ? 0.06f : 0.05f)) << dark;
    }
    install_theme(build_theme(false, 0));
}

}  // namespace
}  // namespace quillery
