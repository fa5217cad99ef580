/*
 * Feeds literal CSS text to the value parsers and pins what each returns: declarations, lengths,
 * colours, fonts, box sides, borders and alignment. The tests share no state and call free
 * functions directly, so they can run in any order. Where a parser can refuse its input, the
 * refusal is tested beside the accepted forms. Colours go through expect_color, which compares
 * channels on a scale of 0 to 1.
 */
#include "mail_html/css_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillery::css {
namespace {

// The assertion leaves this helper but not the calling test, so one missing colour does not hide
// the later checks. The tolerance is far below one step of a byte channel (1/255, about 0.0039).
void expect_color(const std::optional<CssColor>& color, float r, float g, float b, float a) {
    ASSERT_TRUE(color.has_value());
    EXPECT_NEAR(color->r, r, 1e-4);
    EXPECT_NEAR(color->g, g, 1e-4);
    EXPECT_NEAR(color->b, b, 1e-4);
    EXPECT_NEAR(color->a, a, 1e-4);
}

TEST(CssDeclarations, ListsKeepOrderCapAndRejectBadPieces) {
    EXPECT_EQ(parse_declaration_list("color: red;;;").size(), 1u);
    std::string many;
    for (int i = 0; i < 200; ++i) many += "color: red;";
    EXPECT_EQ(parse_declaration_list(many).size(), 128u);
    // The cap of 128 counts kept declarations, not pieces: 300 empty pieces come first and all ten
    // widths still arrive.
    std::string empties(300, ';');
    for (int i = 0; i < 10; ++i) empties += "width: 1px;";
    EXPECT_EQ(parse_declaration_list(empties).size(), 10u);
    // Over-long source gives an empty list as a whole, even though the one declaration in it is
    // sound.
    EXPECT_TRUE(parse_declaration_list(std::string(16385, ' ') + "color:red").empty());

    EXPECT_FALSE(parse_declaration("color red"));
    EXPECT_FALSE(parse_declaration(": red"));
    EXPECT_FALSE(parse_declaration("color:"));
    EXPECT_FALSE(parse_declaration(std::string(65, 'a') + ": red"));
    // The name is lowercased but the value keeps its case, since a value may hold text where case
    // matters.
    const auto important = parse_declaration(" Color : Red !important");
    ASSERT_TRUE(important);
    EXPECT_EQ(important->property, "color");
    EXPECT_EQ(important->value, "Red");
    EXPECT_EQ(parse_declaration("width: 10px !important!important")->value, "10px");
}

TEST(CssValues, Lengths) {
    struct Case {
        const char* text;
        float em;
        std::optional<CssLength> expected;
    };
    // The second column is the em size: 2em at 16 gives 32, while 1rem at 30 gives 14, because rem
    // ignores it. Points convert at 96/72, so 12pt is 16px. Too large a number is held at 100000,
    // but exponents and unknown units are refused.
    const Case cases[] = {
        {"12", 14, CssLength::px(12)},       {"12 PX", 14, CssLength::px(12)},   {"1e3px", 14, std::nullopt},
        {"2em", 16, CssLength::px(32)},      {"1rem", 30, CssLength::px(14)},    {"-5px", 14, CssLength::px(-5)},
        {"999999px", 14, CssLength::px(100000)}, {"50%", 14, CssLength::percent(50)}, {"auto", 14, std::nullopt},
        {"", 14, std::nullopt},              {"12pt", 14, CssLength::px(16)},    {"1in", 14, CssLength::px(96)},
        {"--5px", 14, std::nullopt},         {"1.2.3px", 14, std::nullopt},      {"nan", 14, std::nullopt},
        {"3furlong", 14, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto length = parse_css_length(c.text, c.em);
        // Must stay an assertion: once both sides agree on having a value, the expected one can be
        // dereferenced below.
        ASSERT_EQ(length.has_value(), c.expected.has_value());
        if (length) {
            EXPECT_EQ(length->unit, c.expected->unit);
            EXPECT_NEAR(length->value, c.expected->value, 1e-3);
        }
    }
}

TEST(CssValues, Colours) {
    expect_color(parse_css_color("#FFF"), 1, 1, 1, 1);
    expect_color(parse_css_color("#ffffff"), 1, 1, 1, 1);
    expect_color(parse_css_color("#ff000080"), 1, 0, 0, 128.0f / 255);
    // Each short digit is doubled, so 8 becomes 0x88, and 136/255 equals 8/15.
    expect_color(parse_css_color("#f008"), 1, 0, 0, 8.0f / 15);
    EXPECT_FALSE(parse_css_color("#fffff"));
    expect_color(parse_css_color("rgb(100%, 0%, 0%)"), 1, 0, 0, 1);
    expect_color(parse_css_color("rgba(0, 0, 255, 50%)"), 0, 0, 1, 0.5f);
    expect_color(parse_css_color("rgb(300, 0, 0)"), 1, 0, 0, 1);
    expect_color(parse_css_color("rgb(0 128 0 / 0.25)"), 0, 128.0f / 255, 0, 0.25f);
    expect_color(parse_css_color("rgba(1, 2, 3)"), 1.0f / 255, 2.0f / 255, 3.0f / 255, 1);
    EXPECT_FALSE(parse_css_color("rgb(1, 2)"));
    expect_color(parse_css_color("TRANSPARENT"), 0, 0, 0, 0);
    // Six hex digits pass without the hash, three do not.
    expect_color(parse_css_color("ff0000"), 1, 0, 0, 1);
    EXPECT_FALSE(parse_css_color("fff"));
    expect_color(parse_css_color("silver"), 192.0f / 255, 192.0f / 255, 192.0f / 255, 1);
    EXPECT_FALSE(parse_css_color("hsl(0, 100%, 50%)"));
    // Infinite components are clamped like any other; a component that is
    // not a number gives no colour.
    expect_color(parse_css_color("rgb(inf, 0, 0)"), 1, 0, 0, 1);
    expect_color(parse_css_color("rgb(-INF, 255, 0)"), 0, 1, 0, 1);
    expect_color(parse_css_color("rgba(0, 0, 0, infinity)"), 0, 0, 0, 1);
    expect_color(parse_css_color("rgba(0, 0, 255, -infinity%)"), 0, 0, 1, 0);
    // Numbers beyond a double's range: infinite, or zero below it.
    expect_color(parse_css_color("rgb(1e999, -1e999, 0)"), 1, 0, 0, 1);
    expect_color(parse_css_color("rgba(0, 0, 1e-999, 1e400%)"), 0, 0, 0, 1);
    EXPECT_FALSE(parse_css_color("rgb(nan, 0, 0)"));
}

TEST(CssValues, FontSizesWeightsAndShorthand) {
    // The keywords scale the parent size: 14 * 1.2 = 16.8 and 14 * 0.83 = 11.62.
    EXPECT_NEAR(*parse_font_size("larger", 14), 16.8f, 1e-4);
    EXPECT_NEAR(*parse_font_size("smaller", 14), 11.62f, 1e-4);
    EXPECT_NEAR(*parse_font_size("150%", 20), 30, 1e-4);
    // Sizes are clamped to 0 and 256, whereas a weight out of range, further down, is refused.
    EXPECT_EQ(*parse_font_size("500px", 14), 256);
    EXPECT_EQ(*parse_font_size("-3px", 14), 0);
    EXPECT_EQ(*parse_font_size("x-large", 14), 24);
    EXPECT_EQ(parse_font_weight("bolder"), 700);
    EXPECT_EQ(parse_font_weight("+600"), 600);
    EXPECT_FALSE(parse_font_weight("1001"));
    EXPECT_FALSE(parse_font_weight("0"));

    const FontShorthand full = parse_font_shorthand("bold italic 12px/1.5 Arial, sans-serif");
    EXPECT_EQ(full.weight, 700);
    EXPECT_TRUE(full.italic);
    EXPECT_EQ(full.size, "12px");
    EXPECT_EQ(full.family, "Arial, sans-serif");
    // A bare 12 is a valid weight and not a size; with no size found, the rest is not taken as a
    // family.
    const FontShorthand digits = parse_font_shorthand("12 Arial");
    EXPECT_EQ(digits.weight, 12);
    EXPECT_FALSE(digits.size);
    EXPECT_FALSE(digits.family);
}

TEST(CssValues, TokensSidesBordersAndFamilies) {
    // Blanks inside parentheses do not split, or this would give five tokens.
    EXPECT_EQ(split_css_tokens("1px solid rgb(1, 2, 3)").size(), 3u);
    const auto two = expand_box_sides("0 auto");
    EXPECT_EQ(two[0], "0");
    EXPECT_EQ(two[1], "auto");
    EXPECT_EQ(two[2], "0");
    EXPECT_EQ(two[3], "auto");
    // The order is top, right, bottom, left; a missing left copies the right.
    const auto three = expand_box_sides("1px 2px 3px");
    EXPECT_EQ(three[3], "2px");
    EXPECT_EQ(expand_box_sides("")[0], "");

    const BorderSide dashed = parse_border_shorthand("2px dashed red", 14);
    expect_color(dashed.color, 1, 0, 0, 1);
    EXPECT_EQ(dashed.width, 2);
    const BorderSide solid = parse_border_shorthand("solid", 14);
    EXPECT_EQ(solid.width, 3);
    EXPECT_FALSE(solid.color);
    // Without a visible style a border has no width, whatever width is written.
    EXPECT_EQ(parse_border_shorthand("none 2px solid", 14).width, 0);
    EXPECT_EQ(parse_border_shorthand("2px red", 14).width, 0);

    // The first family alone decides, so a monospace fallback does not count.
    EXPECT_TRUE(is_monospace_family("\"Courier New\", serif"));
    EXPECT_FALSE(is_monospace_family("Arial, monospace"));
    EXPECT_EQ(html_length_value(" 600 "), "600px");
    EXPECT_EQ(html_length_value("50%"), "50%");
    EXPECT_EQ(parse_align_keyword(" -WEBKIT-center "), TextAlign::Center);
}

}  // namespace
}  // namespace quillery::css
