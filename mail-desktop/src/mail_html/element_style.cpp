/*
 * Turns the presentational attributes, matched sheet rules and inline style of one HTML element
 * into a single ElementStyle. Attributes are first rewritten as CSS declarations, so all three
 * sources form one list in rising priority and a later entry overrides an earlier one. The list is
 * read twice: once to settle the font size, which fixes the em, and once to apply the rest. The
 * box handler sees each declaration first and passes on what it does not own to the text handler,
 * where unknown properties are dropped.
 */
#include "mail_html/element_style.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillery {

namespace {

using css::CssDeclaration;

// Accepts only a complete integer: "3.5" or "4px" yields nothing because parsing must reach the
// end of the text. The number is read as 32-bit, so a larger one is rejected, and returned as
// 64-bit, so the caller can add to it without overflow.
std::optional<std::int64_t> decimal_integer(std::string_view text) {
    // from_chars accepts a leading minus but not a plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool one_of(std::string_view tag, std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The declaration one presentational attribute stands for, if any.
std::optional<CssDeclaration> attribute_declaration(std::string_view tag, std::string_view name,
                                                    std::string_view value) {
    const auto make = [](std::string property, std::string text) {
        return std::optional<CssDeclaration>(CssDeclaration{std::move(property), std::move(text)});
    };
    if (name == "text" && tag == "body") return make("color", std::string(value));
    if (name == "face" && tag == "font") return make("font-family", std::string(value));
    if (name == "size" && tag == "font") {
        if (auto size = html_font_size(value)) return make("font-size", std::move(*size));
        return std::nullopt;
    }
    if (name == "color" && (tag == "font" || tag == "basefont")) return make("color", std::string(value));
    // Images and tables are themselves moved by align, so they get a separate made-up property
    // that leaves text alignment alone. For other tags x-align sets both text and block alignment,
    // except for columns and captions, where the attribute is ignored.
    if (name == "align") {
        if (tag == "img" || tag == "table") return make("x-table-align", std::string(value));
        if (one_of(tag, {"col", "caption", "colgroup"})) return std::nullopt;
        return make("x-align", std::string(value));
    }
    if (name == "width" && one_of(tag, {"td", "th", "hr", "img", "col", "pre", "table"}))
        return make("width", css::html_length_value(value));
    if (name == "height" && one_of(tag, {"td", "th", "tr", "img", "table"}))
        return make("height", css::html_length_value(value));
    if (name == "valign") return make("vertical-align", std::string(value));
    if (name == "bgcolor") return make("background-color", std::string(value));
    return std::nullopt;
}

// The order of the appends is the cascade: attributes, then sheet declarations in their stored
// order, then the style attribute. A td with width="50" and style="width: 80px" therefore ends up
// 80px wide.
std::vector<CssDeclaration> gather_declarations(const SheetDeclarations& sheet, const HtmlTree& tree, NodeId element,
                                                std::string_view tag) {
    std::vector<CssDeclaration> out;
    const HtmlNode& node = tree[element];
    for (const auto& [name, value] : node.attributes)
        if (auto declaration = attribute_declaration(tag, name, value)) out.push_back(std::move(*declaration));
    if (auto found = sheet.find(element); found != sheet.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
    if (const std::string* style = tree.attribute(element, "style")) {
        auto own = css::parse_declaration_list(*style);
        out.insert(out.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return out;
}

// Gives the index in the top, right, bottom, left order that expand_box_sides also uses. Anything
// not ending in the first three counts as left, so callers must pass only names that end in a
// side.
std::size_t side_of(std::string_view property) {
    if (property.ends_with("top")) return 0;
    if (property.ends_with("right")) return 1;
    if (property.ends_with("bottom")) return 2;
    return 3;
}

// Percentages are refused along with unreadable text, since the fields filled from here hold plain
// pixels.
std::optional<float> px_of(std::string_view text, float em) {
    const auto length = css::parse_css_length(text, em);
    if (!length || !length->is_px()) return std::nullopt;
    return length->value;
}

// Text that is neither auto nor a pixel length leaves the margin as an earlier declaration set it.
void apply_margin(MarginValue& margin, std::string_view text, float em) {
    if (css::ascii_lower(text) == "auto") margin = {MarginValue::Kind::Auto, 0};
    else if (const auto px = px_of(text, em)) margin = {MarginValue::Kind::Px, *px};
}

void apply_background(ElementStyle& style, std::string_view value) {
    // Transparent is stored explicitly, so it cancels a colour set by an earlier declaration.
    if (value == "transparent" || value == "none") {
        style.background = {BackgroundValue::Kind::Transparent, {}};
        return;
    }
    // The whole value is tried as a colour first; failing that, the first token that parses as one
    // wins. For "url(a.png) #fff no-repeat" the url token is skipped and #fff is taken. With no
    // colour at all, the earlier background stays.
    auto color = css::parse_css_color(value);
    if (!color) {
        for (const std::string_view token : css::split_css_tokens(value)) {
            if (token.starts_with("url(")) continue;
            if ((color = css::parse_css_color(token))) break;
        }
    }
    if (!color) return;
    // A colour with an alpha of 0.01 or less is recorded as transparent.
    style.background = color->a > 0.01f ? BackgroundValue{BackgroundValue::Kind::Color, *color}
                                        : BackgroundValue{BackgroundValue::Kind::Transparent, {}};
}

void apply_line_height(ElementStyle& style, std::string_view value, float em) {
    if (value == "normal") {
        style.line_height = LineHeight::factor(1.3f);
        return;
    }
    const auto split = css::split_number_unit(value);
    if (!split) return;
    // Bare numbers and percentages both become a factor of at most 100, so "1.5" and "150%" give
    // the same result. Other units go through the length parser and are stored as pixels.
    if (split->second.empty()) style.line_height = LineHeight::factor(std::clamp(split->first, 0.0f, 100.0f));
    else if (split->second == "%") style.line_height = LineHeight::factor(std::clamp(split->first / 100.0f, 0.0f, 100.0f));
    else if (const auto px = px_of(value, em)) style.line_height = LineHeight::px(*px);
}

void apply_white_space(ElementStyle& style, std::string_view value) {
    // Both flags are rewritten for each value, so an unknown keyword resets them to normal
    // wrapping. "pre-wrap" keeps white space but still wraps; "pre-line" is excluded from the
    // prefix test and sets neither flag.
    bool preserve = false, no_wrap = false;
    if (value == "pre") preserve = no_wrap = true;
    else if (value == "nowrap") no_wrap = true;
    else if (value != "pre-line" && value.starts_with("pre")) preserve = true;
    style.preserve_white_space = preserve;
    style.no_wrap = no_wrap;
}

// Layout modes are reduced to four kinds, so flex, grid and table parts are treated as plain
// blocks. An unlisted keyword yields nothing and the earlier display stays.
std::optional<DisplayKind> display_of(std::string_view value) {
    if (value == "none") return DisplayKind::None;
    if (one_of(value, {"block", "flex", "grid", "table", "list-item", "table-row", "table-cell"}))
        return DisplayKind::Block;
    if (value == "inline") return DisplayKind::Inline;
    if (one_of(value, {"inline-block", "inline-flex", "inline-table"})) return DisplayKind::InlineBlock;
    return std::nullopt;
}

// Baseline is folded into Top, and "center" is accepted beside the CSS keyword "middle".
std::optional<VerticalAlign> vertical_align_of(std::string_view value) {
    if (one_of(value, {"top", "baseline", "text-top"})) return VerticalAlign::Top;
    if (value == "middle" || value == "center") return VerticalAlign::Middle;
    if (value == "bottom" || value == "text-bottom") return VerticalAlign::Bottom;
    return std::nullopt;
}

// Unlike display, an unknown keyword here gives None and so cancels an earlier transform.
TextTransform transform_of(std::string_view value) {
    if (value == "uppercase") return TextTransform::Uppercase;
    if (value == "lowercase") return TextTransform::Lowercase;
    if (value == "capitalize") return TextTransform::Capitalize;
    return TextTransform::None;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Box-model properties: paddings, margins, borders, sizes.
bool apply_box_property(ElementStyle& style, std::string_view property, std::string_view value, float em) {
    if (property == "padding") {
        const auto sides = css::expand_box_sides(value);
        for (std::size_t i = 0; i < 4; ++i)
            if (const auto px = px_of(sides[i], em)) style.padding[i] = std::max(*px, 0.0f);
    } else if (one_of(property, {"padding-top", "padding-right", "padding-bottom", "padding-left"})) {
        if (const auto px = px_of(value, em)) style.padding[side_of(property)] = std::max(*px, 0.0f);
    } else if (property == "margin") {
        const auto sides = css::expand_box_sides(value);
        for (std::size_t i = 0; i < 4; ++i) apply_margin(style.margin[i], sides[i], em);
    } else if (one_of(property, {"margin-top", "margin-right", "margin-bottom", "margin-left"})) {
        apply_margin(style.margin[side_of(property)], value, em);
    } else if (property == "border") {
        style.border.fill(css::parse_border_shorthand(value, em));
    } else if (one_of(property, {"border-top", "border-right", "border-bottom", "border-left"})) {
        style.border[side_of(property)] = css::parse_border_shorthand(value, em);
    } else if (property == "border-width") {
        // One width stands for all four sides: only the top value of the shorthand is read, so
        // "1px 3px" gives 1px. An unreadable value clears the field instead of keeping the earlier
        // one; border-color works the same way.
        style.border_width = px_of(css::expand_box_sides(value)[0], em);
    } else if (property == "border-color") {
        style.border_color = css::parse_css_color(css::expand_box_sides(value)[0]);
    } else if (property == "border-style") {
        style.border_style_visible = value != "none" && value != "hidden";
    } else if (property == "border-radius") {
        // Only the radii before the slash are used. "8px 4px / 2px" expands to 8, 4, 8, 4, and a
        // corner that is a percentage or unreadable becomes 0.
        const auto corners = css::expand_box_sides(value.substr(0, value.find('/')));
        std::array<float, 4> radius{};
        for (std::size_t i = 0; i < 4; ++i) radius[i] = std::max(px_of(corners[i], em).value_or(0.0f), 0.0f);
        style.border_radius = radius;
    } else if (property == "border-spacing") {
        const auto tokens = css::split_css_tokens(value);
        style.border_spacing = tokens.empty() ? std::nullopt : px_of(tokens[0], em);
    } else if (property == "border-collapse") {
        style.border_collapse = value == "collapse";
    } else if (property == "width") {
        if (value == "auto") style.width.reset();
        else if (const auto length = css::parse_css_length(value, em)) style.width = length;
    } else if (property == "max-width") {
        // Assigned without a check, so a value that is not a length, such as none, lifts an
        // earlier limit.
        style.max_width = css::parse_css_length(value, em);
    } else if (property == "height" || property == "min-height") {
        // Both properties share one field, so a height acts as a minimum and the later declaration
        // wins. Percentages and auto change nothing.
        if (const auto px = px_of(value, em)) style.min_height = px;
    } else if (property == "max-height") {
        const auto px = px_of(value, em);
        // Only a limit of zero or less is remembered; any other value resets the flag.
        style.max_height_zero = px && *px <= 0;
    } else {
        return false;
    }
    return true;
}

// Text, visibility and layout keywords.
void apply_text_property(ElementStyle& style, std::string_view property, std::string_view value, float em) {
    if (property == "color") {
        if (auto color = css::parse_css_color(value)) style.color = color;
    } else if (property == "background" || property == "background-color") {
        apply_background(style, value);
    } else if (property == "font") {
        // The size in the shorthand was already taken by the first pass in compute_element_style.
        // Italic is overwritten even when not mentioned, so "font: 12px Arial" cancels it, while
        // weight and family change only if given.
        const css::FontShorthand font = css::parse_font_shorthand(value);
        if (font.weight) style.font_weight = font.weight;
        style.italic = font.italic;
        if (font.family) style.monospace = css::is_monospace_family(*font.family);
    } else if (property == "font-weight") {
        if (auto weight = css::parse_font_weight(value)) style.font_weight = weight;
    } else if (property == "font-style") {
        style.italic = contains(value, "italic") || contains(value, "oblique");
    } else if (property == "font-family") {
        style.monospace = css::is_monospace_family(value);
    } else if (property == "text-decoration" || property == "text-decoration-line") {
        // Both flags are set from the same value, so "underline" after "line-through" leaves just
        // the underline, and "none" clears both.
        style.underline = contains(value, "underline");
        style.line_through = contains(value, "line-through");
    } else if (property == "text-align") {
        if (auto align = css::parse_align_keyword(value)) style.text_align = align;
    } else if (property == "x-align") {
        if (auto align = css::parse_align_keyword(value)) style.text_align = style.block_align = align;
    } else if (property == "x-table-align") {
        if (auto align = css::parse_align_keyword(value)) style.block_align = align;
    } else if (property == "vertical-align") {
        if (auto align = vertical_align_of(value)) style.vertical_align = align;
    } else if (property == "display") {
        if (auto display = display_of(value)) style.display = display;
    } else if (property == "visibility") {
        style.hidden = value == "hidden" || value == "collapse";
    } else if (property == "opacity") {
        const auto opacity = css::parse_float(value);
        style.hidden = opacity && *opacity <= 0.01;
    } else if (property == "overflow" || property == "overflow-y") {
        style.overflow_hidden = value == "hidden";
    } else if (property == "line-height") {
        apply_line_height(style, value, em);
    } else if (property == "list-style" || property == "list-style-type") {
        const auto tokens = css::split_css_tokens(value);
        style.list_style_none = std::find(tokens.begin(), tokens.end(), "none") != tokens.end();
    } else if (property == "white-space") {
        apply_white_space(style, value);
    } else if (property == "text-transform") {
        style.text_transform = transform_of(value);
    }
}

}  // namespace

// Maps the legacy font size scale to pixels. Signed values are relative to the default 3: "+2"
// becomes 5 and gives 24px, "-1" becomes 2 and gives 13px. Results outside 1 to 7 are clamped, so
// "9" gives 48px; text that is not an integer gives nothing.
std::optional<std::string> html_font_size(std::string_view value) {
    value = css::trim(value);
    if (value.empty()) return std::nullopt;
    std::optional<std::int64_t> size;
    if (value.starts_with('+')) {
        if (const auto n = decimal_integer(value.substr(1))) size = 3 + *n;
    } else if (value.starts_with('-')) {
        // The minus is left in place so that the parsed number is already negative.
        if (const auto n = decimal_integer(value)) size = 3 + *n;
    } else if (const auto n = decimal_integer(value)) {
        size = *n;
    }
    if (!size) return std::nullopt;
    constexpr int kPixels[] = {10, 13, 16, 18, 24, 32, 48};
    return std::to_string(kPixels[std::clamp<std::int64_t>(*size, 1, 7) - 1]) + "px";
}

ElementStyle compute_element_style(const SheetDeclarations& sheet, const HtmlTree& tree, NodeId element,
                                   std::string_view tag, float parent_font_size) {
    const std::vector<CssDeclaration> declarations = gather_declarations(sheet, tree, element, tag);
    ElementStyle style;
    // Sizes are resolved before anything else because em lengths may precede the font size they
    // depend on: in "padding: 2em; font-size: 20px" the padding must come out as 40px. Each size
    // is measured against the parent's, not against an earlier declaration on the same element.
    for (const CssDeclaration& declaration : declarations) {
        if (declaration.property == "font-size") {
            if (const auto size = css::parse_font_size(declaration.value, parent_font_size)) style.font_size = size;
        } else if (declaration.property == "font") {
            const css::FontShorthand font = css::parse_font_shorthand(declaration.value);
            if (font.size)
                if (const auto size = css::parse_font_size(*font.size, parent_font_size)) style.font_size = size;
        }
    }
    // Without a readable size of its own, the element measures em by the parent's size, and
    // style.font_size stays unset.
    const float em = style.font_size.value_or(parent_font_size);
    for (const CssDeclaration& declaration : declarations) {
        // The handlers compare keywords exactly, so values must reach them trimmed and in lower
        // case.
        const std::string value = css::ascii_lower(css::trim(declaration.value));
        if (!apply_box_property(style, declaration.property, value, em))
            apply_text_property(style, declaration.property, value, em);
    }
    return style;
}

}  // namespace quillery
