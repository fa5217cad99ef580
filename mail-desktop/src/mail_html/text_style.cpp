/*
 * Works out the text style of an element from its parent's in layers: the inherited values, then
 * the defaults of the tag, then the element's own declarations, each overwriting the one before.
 * Resolving a link element also appends its target to the context's list and keeps the index in
 * the style, so resolving the same element twice would list its target twice.
 */
#include "mail_html/text_style.h"

#include <algorithm>

namespace quillery {

namespace {

struct TagDefault {
    std::string_view tag;
    float size_factor;
};

// Factors of the parent's size, so nesting multiplies them: "big" inside "big" gives 1.2 * 1.2 =
// 1.44. A tag not listed, such as h4, keeps the parent's size.
constexpr TagDefault kSizeFactors[] = {
    {"h1", 2.0f},     {"h2", 1.5f},   {"h3", 1.17f},  {"h5", 0.83f},  {"h6", 0.67f},  {"tt", 0.93f},
    {"code", 0.93f},  {"kbd", 0.93f}, {"samp", 0.93f}, {"pre", 0.93f}, {"sub", 0.83f}, {"sup", 0.83f},
    {"small", 0.83f}, {"big", 1.2f},
};

float size_factor(std::string_view tag) {
    for (const TagDefault& entry : kSizeFactors)
        if (entry.tag == tag) return entry.size_factor;
    return 1.0f;
}

bool one_of(std::string_view tag, std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Fields a branch leaves alone keep their inherited value.
void apply_tag_defaults(BuildContext& context, NodeId element, std::string_view tag, TextStyle& style) {
    if (one_of(tag, {"h1", "h2", "h3", "h4", "h5", "h6", "b", "strong", "dt"})) style.font_weight = 700;
    else if (tag == "th") {
        style.font_weight = 700;
        style.text_align = TextAlign::Center;
        style.block_align = TextAlign::Left;
    } else if (one_of(tag, {"i", "em", "cite", "var", "dfn", "address"})) style.italic = true;
    else if (tag == "u" || tag == "ins") style.underline = true;
    else if (one_of(tag, {"s", "strike", "del"})) style.line_through = true;
    else if (one_of(tag, {"tt", "code", "kbd", "samp"})) style.monospace = true;
    else if (one_of(tag, {"pre", "xmp", "listing", "plaintext"})) style.monospace = style.preserve_white_space = true;
    else if (tag == "center") style.text_align = TextAlign::Center, style.block_align = TextAlign::Center;
    else if (tag == "table") style.text_align = TextAlign::Left, style.block_align = TextAlign::Left;
    else if (tag == "td" || tag == "tr") style.block_align = TextAlign::Left;
    else if (tag == "blockquote") {
        // Set, not counted up: a quote inside a quote stays at 1.
        style.quote = 1;
        style.color.reset();
    } else if (tag == "a") {
        // Without an accepted target the style stays as inherited, with no underline and no new
        // link.
        const std::string* href = context.tree.attribute(element, "href");
        if (!href) return;
        auto target = safe_link_target(*href);
        if (!target) return;
        // Pushed first, since the index below is that of the last entry.
        context.links.push_back(share_text(std::move(*target)));
        style.link = static_cast<std::uint32_t>(context.links.size() - 1);
        style.color.reset();
        style.underline = true;
    }
}

void apply_own_declarations(std::string_view tag, const ElementStyle& own, TextStyle& style) {
    if (own.font_weight) style.font_weight = *own.font_weight;
    if (own.italic) style.italic = *own.italic;
    // The two lines are set together: an own underline value with no line_through value clears a
    // strike that was inherited or came from "del".
    if (own.underline) {
        style.underline = *own.underline;
        style.line_through = own.line_through.value_or(false);
    }
    if (own.color) style.color = own.color;
    if (own.text_align) style.text_align = *own.text_align;
    // A table keeps the left block alignment its tag default has just given it.
    if (own.block_align && tag != "table") style.block_align = own.block_align;
    if (own.line_height) style.line_height = *own.line_height;
    if (own.monospace) style.monospace = *own.monospace;
    if (own.preserve_white_space) style.preserve_white_space = *own.preserve_white_space;
    if (own.no_wrap) style.no_wrap = *own.no_wrap;
    if (own.text_transform) style.text_transform = *own.text_transform;
}

}  // namespace

// The values go by position, so their order must stay that of RunStyle's members.
RunStyle TextStyle::run_style() const {
    return {color, background, link, font_weight, italic, underline, line_through, monospace, quote};
}

std::optional<std::string> safe_link_target(std::string_view href) {
    const std::string_view trimmed = css::trim(href);
    if (trimmed.size() < 4) return std::nullopt;
    // Only the comparison uses the lower-case copy; the target returned keeps its own case.
    const std::string lower = css::ascii_lower(trimmed);
    for (const std::string_view scheme : {"http://", "https://", "mailto:", "tel:"})
        if (lower.starts_with(scheme)) return std::string(trimmed);
    if (lower.starts_with("www.")) return "https://" + std::string(trimmed);
    return std::nullopt;
}

TextStyle resolve_text_style(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                             const TextStyle& parent) {
    TextStyle out = parent;
    // An own size replaces the tag's factor as well: under a parent of 16, an h1 gets 32, but 20
    // if it declares 20.
    const float size = style.font_size.value_or(parent.font_size * size_factor(tag));
    // Keeps nested factors or a huge declared size from growing past 256.
    out.font_size = std::clamp(size, 0.0f, 256.0f);
    apply_tag_defaults(context, element, tag, out);
    apply_own_declarations(tag, style, out);
    return out;
}

}  // namespace quillery
