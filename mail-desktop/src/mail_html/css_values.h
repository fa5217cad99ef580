// The small, closed subset of CSS that mail rendering understands: the
// declaration record, declaration lists, and the value parsers behind the
// element style. Every parser is a pure function of its text; a value it does
// not understand is simply absent, so the caller keeps what it had.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery::css {

inline constexpr std::size_t kMaxDeclarationText = 16'384;
inline constexpr std::size_t kMaxDeclarations = 128;
inline constexpr std::size_t kMaxPropertyBytes = 64;
inline constexpr std::size_t kMaxValueBytes = 4096;

struct CssDeclaration {
    std::string property;  // lower-case
    std::string value;     // trimmed, without a trailing "!important", case as written
    bool operator==(const CssDeclaration&) const = default;
};

// Each component in 0..1.
struct CssColor {
    float r = 0, g = 0, b = 0, a = 1;
};
// Components compared as floats, so a NaN never equals anything.
inline bool same_color(const std::optional<CssColor>& x, const std::optional<CssColor>& y) {
    if (!x || !y) return !x && !y;
    return x->r == y->r && x->g == y->g && x->b == y->b && x->a == y->a;
}

struct CssLength {
    enum class Unit { Px, Percent };
    Unit unit = Unit::Px;
    float value = 0;
    static CssLength px(float v) { return {Unit::Px, v}; }
    static CssLength percent(float v) { return {Unit::Percent, v}; }
    bool is_px() const { return unit == Unit::Px; }
    bool is_percent() const { return unit == Unit::Percent; }
    bool operator==(const CssLength&) const = default;
};

struct FontShorthand {
    std::optional<std::string_view> size;
    std::optional<std::uint16_t> weight;
    bool italic = false;
    std::optional<std::string_view> family;
};

struct BorderSide {
    std::optional<CssColor> color;
    float width = 0;
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

// Unicode White_Space trimming and ASCII lower-casing, the conventions of
// every parser here.
std::string_view trim(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string_view strip_important(std::string_view text);
// Decimal floating point in the usual notation, plus inf/infinity/nan.
std::optional<double> parse_float(std::string_view text);

std::vector<CssDeclaration> parse_declaration_list(std::string_view text);
std::optional<CssDeclaration> parse_declaration(std::string_view piece);

std::optional<std::pair<float, std::string_view>> split_number_unit(std::string_view text);
std::optional<CssLength> parse_css_length(std::string_view text, float em);

std::optional<CssColor> parse_css_color(std::string_view text);
// Hex digits only (no "#"): 3, 4, 6 or 8 of them.
std::optional<CssColor> parse_hex_color(std::string_view digits);

std::optional<TextAlign> parse_align_keyword(std::string_view text);
std::optional<std::uint16_t> parse_font_weight(std::string_view text);
std::optional<float> parse_font_size(std::string_view text, float parent);
FontShorthand parse_font_shorthand(std::string_view text);

// White-space separated tokens, white space inside parentheses kept.
std::vector<std::string_view> split_css_tokens(std::string_view text);
// Top, right, bottom, left by the CSS box shorthand rule.
std::array<std::string_view, 4> expand_box_sides(std::string_view text);
BorderSide parse_border_shorthand(std::string_view text, float em);

bool is_monospace_family(std::string_view text);
// The CSS value written for an HTML width or height attribute.
std::string html_length_value(std::string_view text);

}  // namespace quillery::css
