/*
 * Turns the raw text of CSS declarations and HTML size attributes into typed values. Declarations
 * are split into name and value first; separate parsers then read lengths, colours, fonts, borders
 * and box sides from the value text. Numbers go through parse_float(), and lengths end as pixels
 * or percentages whatever unit they came in. Text that can't be read mostly gives an empty
 * optional, and ranges are clamped or checked on the way. Several results are views into the
 * argument, so the caller's text has to stay alive while they are used.
 */
#include "mail_html/css_values.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillery::css {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character that is_hex_digit() accepted; for others the result has no meaning.
int hex_value(char c) {
    if (is_ascii_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The white-space character starting at `at`, by its byte length, or 0.
std::size_t white_space_at(std::string_view text, std::size_t at) {
    const Utf8Char c = utf8_char_at(text, at);
    // The byte length is returned, not just a flag, because a Unicode space can take several bytes
    // and callers step over it by this amount.
    return unicode::is_white_space(c.value) ? c.size : 0;
}

// Pieces between white space, empty pieces dropped.
std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t at = 0, start = 0;
    while (at < text.size()) {
        if (const std::size_t ws = white_space_at(text, at)) {
            if (at > start) pieces.push_back(text.substr(start, at - start));
            at += ws;
            start = at;
        } else {
            // Steps by whole characters, so the white-space test never begins in the middle of
            // one.
            at += utf8_char_at(text, at).size;
        }
    }
    if (at > start) pieces.push_back(text.substr(start, at - start));
    return pieces;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Infinity becomes 0 or 1 here, but std::clamp lets NaN through, so NaN must be refused before
// this call.
float clamp_unit(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// Names are lower case and compared exactly, so the text is lowered before the lookup.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xff0000},        {"blue", 0x0000ff},          {"gray", 0x808080},          {"grey", 0x808080},
    {"lime", 0x00ff00},       {"navy", 0x000080},          {"teal", 0x008080},          {"aqua", 0x00ffff},
    {"cyan", 0x00ffff},       {"gold", 0xffd700},          {"pink", 0xffc0cb},          {"snow", 0xfffafa},
    {"black", 0x000000},      {"white", 0xffffff},         {"green", 0x008000},         {"olive", 0x808000},
    {"brown", 0xa52a2a},      {"beige", 0xf5f5dc},         {"ivory", 0xfffff0},         {"linen", 0xfaf0e6},
    {"silver", 0xc0c0c0},     {"maroon", 0x800000},        {"purple", 0x800080},        {"yellow", 0xffff00},
    {"orange", 0xffa500},     {"tomato", 0xff6347},        {"indigo", 0x4b0082},        {"violet", 0xee82ee},
    {"fuchsia", 0xff00ff},    {"magenta", 0xff00ff},       {"dimgray", 0x696969},       {"dimgrey", 0x696969},
    {"darkred", 0x8b0000},    {"crimson", 0xdc143c},       {"darkgray", 0xa9a9a9},      {"darkgrey", 0xa9a9a9},
    {"darkblue", 0x00008b},   {"seagreen", 0x2e8b57},      {"lightgray", 0xd3d3d3},     {"lightgrey", 0xd3d3d3},
    {"gainsboro", 0xdcdcdc},  {"darkgreen", 0x006400},     {"aliceblue", 0xf0f8ff},     {"lightblue", 0xadd8e6},
    {"steelblue", 0x4682b4},  {"royalblue", 0x4169e1},     {"slategray", 0x708090},     {"slategrey", 0x708090},
    {"orangered", 0xff4500},  {"firebrick", 0xb22222},     {"whitesmoke", 0xf5f5f5},    {"ghostwhite", 0xf8f8ff},
    {"dodgerblue", 0x1e90ff}, {"forestgreen", 0x228b22},   {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f},
};

// Unpacks 0xRRGGBB, opaque: 0xff6347 gives 255, 99 and 71, each divided by 255.
CssColor color_of(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, 1.0f};
}

std::optional<CssColor> named_color(std::string_view name) {
    if (name == "transparent") return CssColor{0, 0, 0, 0};
    for (const NamedColor& named : kNamedColors)
        if (named.name == name) return color_of(named.rgb);
    return std::nullopt;
}

// One rgb() argument: a percentage, or a number over `scale`.
std::optional<double> colour_component(std::string_view piece, double scale) {
    const bool percent = piece.ends_with('%');
    const auto number = parse_float(percent ? piece.substr(0, piece.size() - 1) : piece);
    // An infinite component is clamped like any other; one that is not a
    // number at all gives no colour.
    if (!number || std::isnan(*number)) return std::nullopt;
    // A percentage ignores the scale: "50%" is 0.5 for a channel and for alpha alike, while "51"
    // over 255 is 0.2.
    return percent ? *number / 100.0 : *number / scale;
}

std::optional<CssColor> parse_rgb_function(std::string_view args) {
    while (args.ends_with(')')) args.remove_suffix(1);
    std::vector<std::string_view> pieces;
    std::size_t at = 0, start = 0;
    while (at < args.size()) {
        // Commas, slashes and white space separate alike, and empty pieces are dropped. "255, 0,
        // 0, 0.5)" and "255 0 0 / 50%)" therefore give the same colour.
        const std::size_t separator = args[at] == ',' || args[at] == '/' ? 1 : white_space_at(args, at);
        if (separator == 0) {
            at += utf8_char_at(args, at).size;
            continue;
        }
        if (at > start) pieces.push_back(args.substr(start, at - start));
        at += separator;
        start = at;
    }
    if (at > start) pieces.push_back(args.substr(start, at - start));
    if (pieces.size() < 3) return std::nullopt;
    // Alpha starts at 1, so three components make an opaque colour. Pieces beyond the fourth are
    // ignored.
    double parts[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < std::min<std::size_t>(pieces.size(), 4); ++i) {
        const auto part = colour_component(pieces[i], i < 3 ? 255.0 : 1.0);
        if (!part) return std::nullopt;
        parts[i] = *part;
    }
    return CssColor{clamp_unit(parts[0]), clamp_unit(parts[1]), clamp_unit(parts[2]), clamp_unit(parts[3])};
}

}  // namespace

std::string_view trim(std::string_view text) { return unicode::trim(text); }

std::string ascii_lower(std::string_view text) {
    // Only A to Z change, so the length stays the same and the bytes of UTF-8 characters are left
    // alone.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view strip_important(std::string_view text) {
    text = trim(text);
    constexpr std::string_view marker = "!important";
    while (text.ends_with(marker)) text.remove_suffix(marker.size());
    // Removing the marker from "red !important" leaves a trailing space, which this second trim
    // takes off.
    return trim(text);
}

std::optional<double> parse_float(std::string_view text) {
    // std::from_chars doesn't accept a leading plus sign, so it is removed here. A second sign, as
    // in "+-5", is then refused, since the minus would otherwise be read.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text. This also works for out-of-range numbers, where the end
    // pointer still stands behind the digits that were read. "inf" and "nan" are accepted, which
    // is why callers check for them.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double, as the usual readers take it: an
        // exponent far below zero gives zero, anything else infinity.
        const bool negative = text.starts_with('-');
        const std::size_t exponent = text.find_first_of("eE");
        // "1e-999" takes this path and becomes 0, while "1e999" becomes infinity; the sign is
        // kept.
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::vector<CssDeclaration> parse_declaration_list(std::string_view text) {
    std::vector<CssDeclaration> out;
    // Text over the limit gives no declarations at all, not the first part of them.
    if (text.size() > kMaxDeclarationText) return out;
    std::size_t start = 0;
    // The start may equal the size, which reads one last empty piece; after that it lies one
    // beyond and the loop ends. Pieces that fail to parse don't count towards the limit.
    while (start <= text.size() && out.size() < kMaxDeclarations) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (auto declaration = parse_declaration(text.substr(start, end - start))) out.push_back(std::move(*declaration));
        start = end + 1;
    }
    return out;
}

std::optional<CssDeclaration> parse_declaration(std::string_view piece) {
    // The first colon separates, so a value may hold further colons, as a web address does.
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(piece.substr(0, colon));
    if (name.empty() || name.size() > kMaxPropertyBytes) return std::nullopt;
    const std::string_view value = strip_important(piece.substr(colon + 1));
    if (value.empty() || value.size() > kMaxValueBytes) return std::nullopt;
    // Only the name is lowered; the value keeps its case.
    return CssDeclaration{ascii_lower(name), std::string(value)};
}

std::optional<std::pair<float, std::string_view>> split_number_unit(std::string_view text) {
    std::size_t end = 0;
    // Letters end the number, so the "e" of "2em" is never taken for an exponent: the split is 2
    // and "em".
    while (end < text.size() && (is_ascii_digit(text[end]) || text[end] == '+' || text[end] == '-' || text[end] == '.'))
        ++end;
    const auto number = parse_float(text.substr(0, end));
    if (!number) return std::nullopt;
    const auto value = static_cast<float>(*number);
    // A run of digits beyond the range of a double comes back from parse_float() as infinity and
    // is refused here.
    if (!std::isfinite(value)) return std::nullopt;
    return std::pair{value, trim(text.substr(end))};
}

std::optional<CssLength> parse_css_length(std::string_view text, float em) {
    text = strip_important(text);
    // "auto" gives the same empty result as unreadable text, so a caller who must tell them apart
    // has to check beforehand.
    if (text.empty() || ascii_lower(text) == "auto") return std::nullopt;
    const auto split = split_number_unit(text);
    if (!split) return std::nullopt;
    const float n = split->first;
    const std::string unit = ascii_lower(split->second);
    std::optional<CssLength> length;
    // A bare number counts as pixels. Absolute units are converted at 96 pixels per inch, so 12pt
    // is 12 * 4 / 3 = 16. The em, ex and ch units depend on the size passed in, while rem is a
    // fixed 14.
    if (unit.empty() || unit == "px") length = CssLength::px(n);
    else if (unit == "pt") length = CssLength::px(n * 4.0f / 3.0f);
    else if (unit == "em") length = CssLength::px(n * em);
    else if (unit == "ex" || unit == "ch") length = CssLength::px(n * em * 0.5f);
    else if (unit == "in") length = CssLength::px(n * 96.0f);
    else if (unit == "cm") length = CssLength::px(n * 37.8f);
    else if (unit == "mm") length = CssLength::px(n * 3.78f);
    else if (unit == "pc") length = CssLength::px(n * 16.0f);
    else if (unit == "rem") length = CssLength::px(n * 14.0f);
    else if (unit == "%") length = CssLength::percent(n);
    // An unknown unit leaves the length empty, and a unit factor can push a large number to
    // infinity; both end here.
    if (!length || !std::isfinite(length->value)) return std::nullopt;
    length->value = std::clamp(length->value, -100000.0f, 100000.0f);
    return length;
}

std::optional<CssColor> parse_css_color(std::string_view text) {
    const std::string lower = ascii_lower(strip_important(text));
    // The view points into the local string above, which is fine because the colours returned are
    // values and keep no reference to it.
    const std::string_view value = lower;
    if (value.empty()) return std::nullopt;
    if (value.starts_with('#')) return parse_hex_color(value.substr(1));
    if (value.starts_with("rgba(")) return parse_rgb_function(value.substr(5));
    if (value.starts_with("rgb(")) return parse_rgb_function(value.substr(4));
    if (auto named = named_color(value)) return named;
    // Accepts colours written without "#", but only with six digits, and only after the names have
    // been tried.
    if (value.size() == 6 && std::all_of(value.begin(), value.end(), is_hex_digit)) return parse_hex_color(value);
    return std::nullopt;
}

std::optional<CssColor> parse_hex_color(std::string_view digits) {
    if (!std::all_of(digits.begin(), digits.end(), is_hex_digit)) return std::nullopt;
    // Multiplying by 17 doubles the digit: "a" is 10 * 17 = 170, the same as "aa".
    const auto short_digit = [&](std::size_t i) { return static_cast<float>(hex_value(digits[i]) * 17) / 255.0f; };
    const auto pair = [&](std::size_t i) {
        return static_cast<float>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])) / 255.0f;
    };
    switch (digits.size()) {
    case 3: return CssColor{short_digit(0), short_digit(1), short_digit(2), 1.0f};
    case 4:
        return CssColor{short_digit(0), short_digit(1), short_digit(2),
                        static_cast<float>(hex_value(digits[3])) / 15.0f};
    case 6: return CssColor{pair(0), pair(2), pair(4), 1.0f};
    case 8: return CssColor{pair(0), pair(2), pair(4), pair(6)};
    // Other lengths are refused. This includes an empty string, which passes the digit check
    // above.
    default: return std::nullopt;
    }
}

std::optional<TextAlign> parse_align_keyword(std::string_view text) {
    const std::string value = ascii_lower(trim(text));
    // There is no separate value for justified text, so it falls back to left.
    if (value == "left" || value == "start" || value == "justify") return TextAlign::Left;
    if (value == "center" || value == "middle" || value == "-moz-center" || value == "-webkit-center")
        return TextAlign::Center;
    if (value == "right" || value == "end") return TextAlign::Right;
    return std::nullopt;
}

std::optional<std::uint16_t> parse_font_weight(std::string_view text) {
    text = trim(text);
    // "bolder" and "lighter" get fixed weights here and don't depend on the weight of the parent.
    if (text == "bold" || text == "bolder") return 700;
    if (text == "normal") return 400;
    if (text == "lighter") return 300;
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit)) return std::nullopt;
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Keeps the weight between 1 and 1000; a number too large for 16 bits, such as 70000, is
    // reported as an error by std::from_chars.
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 1000) return std::nullopt;
    return value;
}

std::optional<float> parse_font_size(std::string_view text, float parent) {
    const std::string value = ascii_lower(trim(text));
    constexpr std::pair<std::string_view, float> keywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},     {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
    for (const auto& [name, size] : keywords)
        if (value == name) return size;
    // Relative to the parent: 16 gives 13.28 for "smaller" and 19.2 for "larger". If the product
    // isn't above 0, the word reaches the length parser, which refuses it.
    if (value == "smaller" && parent * 0.83f > 0) return parent * 0.83f;
    if (value == "larger" && parent * 1.2f > 0) return parent * 1.2f;
    const auto length = parse_css_length(value, parent);
    if (!length) return std::nullopt;
    // A percentage refers to the parent size, so 150% of 16 is 24. The em units were already
    // resolved against it by the call above.
    const float size = length->is_px() ? length->value : parent * length->value / 100.0f;
    if (std::isnan(size)) return std::nullopt;
    // Negative sizes become 0 and huge ones 256, so a readable size is never refused for its
    // range.
    return std::clamp(size, 0.0f, 256.0f);
}

FontShorthand parse_font_shorthand(std::string_view text) {
    text = trim(text);
    FontShorthand out;
    std::size_t at = 0;
    // Style and weight words come before the size, and what follows the size is the family.
    // "italic bold 12px/1.5 Arial" sets italic, weight 700, size "12px" and family "Arial".
    while (at < text.size()) {
        while (at < text.size() && white_space_at(text, at)) at += white_space_at(text, at);
        if (at >= text.size()) break;
        std::size_t end = at;
        while (end < text.size() && !white_space_at(text, end)) end += utf8_char_at(text, end).size;
        const std::string_view token = text.substr(at, end - at);
        // A token of digits alone, like "700", is left for the weight; a size needs a unit, a dot
        // or some other character that is no digit.
        const bool size_like = (token[0] == '.' || is_ascii_digit(token[0])) &&
                               !std::all_of(token.begin(), token.end(), is_ascii_digit);
        if (size_like) {
            // Cuts off a line height written after the slash.
            out.size = token.substr(0, token.find('/'));
            const std::string_view family = trim(text.substr(end));
            if (!family.empty()) out.family = family;
            return out;
        }
        if (token == "italic" || token == "oblique") out.italic = true;
        else if (const auto weight = parse_font_weight(token)) out.weight = weight;
        else if (token != "normal" && token != "small-caps") return out;
        at = end;
    }
    return out;
}

std::vector<std::string_view> split_css_tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        if (const std::size_t ws = white_space_at(text, at)) {
            at += ws;
            continue;
        }
        const std::size_t start = at;
        int depth = 0;
        while (at < text.size()) {
            // White space inside parentheses doesn't split, so "1px solid rgb(0, 0, 0)" gives
            // three tokens.
            if (depth == 0 && white_space_at(text, at)) break;
            if (text[at] == '(') ++depth;
            else if (text[at] == ')') --depth;
            at += utf8_char_at(text, at).size;
        }
        tokens.push_back(text.substr(start, at - start));
    }
    return tokens;
}

std::array<std::string_view, 4> expand_box_sides(std::string_view text) {
    // The order is top, right, bottom, left, and missing sides copy the opposite one: "4px 8px"
    // gives 4px above and below and 8px at the sides. Empty text gives four empty views, and
    // values beyond the fourth are ignored.
    const std::vector<std::string_view> v = split_white_space(text);
    switch (v.size()) {
    case 0: return {};
    case 1: return {v[0], v[0], v[0], v[0]};
    case 2: return {v[0], v[1], v[0], v[1]};
    case 3: return {v[0], v[1], v[2], v[1]};
    default: return {v[0], v[1], v[2], v[3]};
    }
}

BorderSide parse_border_shorthand(std::string_view text, float em) {
    std::optional<CssColor> color;
    std::optional<float> width;
    bool styled = false;
    // Tokens may come in any order. A later width or colour replaces an earlier one, and unknown
    // tokens are skipped.
    for (const std::string_view token : split_css_tokens(text)) {
        // One of these words cancels the border at once, whatever else is given.
        if (token == "0" || token == "none" || token == "hidden") return {};
        if (token == "thin") width = 1.0f;
        else if (token == "medium") width = 3.0f;
        else if (token == "thick") width = 5.0f;
        else if (token == "solid" || token == "dashed" || token == "dotted" || token == "double" ||
                 token == "groove" || token == "ridge" || token == "inset" || token == "outset")
            styled = true;
        else if (const auto length = parse_css_length(token, em); length && length->is_px()) width = length->value;
        else if (const auto parsed = parse_css_color(token)) color = parsed;
    }
    // Without a line style there is no border, so "1px red" gives the default side.
    if (!styled) return {};
    // A style without a width gets 3, the same as "medium"; a negative width becomes 0.
    return {color, width ? std::max(*width, 0.0f) : 3.0f};
}

bool is_monospace_family(std::string_view text) {
    const std::string lower = ascii_lower(text);
    // Only the first family counts, so "Arial, monospace" is not monospace, while "'Courier New',
    // serif" is.
    const std::string_view first = std::string_view(lower).substr(0, lower.find(','));
    for (const std::string_view name : {"monospace", "courier", "consolas", "menlo", "monaco", "mono"})
        if (contains(first, name)) return true;
    return false;
}

std::string html_length_value(std::string_view text) {
    text = trim(text);
    if (text.empty()) return {};
    // HTML attributes give pixels as bare numbers: "600" becomes "600px", while "50%" stays as it
    // is.
    if (std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c) || c == '.'; }))
        return std::string(text) + "px";
    return std::string(text);
}

}  // namespace quillery::css
