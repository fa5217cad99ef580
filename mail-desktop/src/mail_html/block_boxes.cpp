/*
 * Turns an element with a box of its own into document blocks or an inline box. The children are
 * built first in a separate builder, and the element's style is resolved into borders, padding,
 * size and alignment. A block with nothing to draw then hands its children to the parent's
 * builder, while others are wrapped in a `BoxBlock` once their outer margins have collapsed.
 * Inline boxes take two steps: `build_inline_box` makes the content, `place_inline_box` adjusts
 * and pushes it. Side arrays run top, right, bottom, left.
 */
#include "mail_html/block_boxes.h"

#include <algorithm>

namespace quillery {

namespace {

bool any_width_above_zero(const std::array<css::BorderSide, 4>& sides) {
    return std::any_of(sides.begin(), sides.end(), [](const css::BorderSide& side) { return side.width > 0; });
}

// An automatic left margin pushes the box to the right, and one on both sides centres it. An
// automatic right margin alone changes nothing, so `otherwise` stands.
std::optional<TextAlign> align_from_margins(const ElementStyle& style, std::optional<TextAlign> otherwise) {
    if (!style.margin[3].is_auto()) return otherwise;
    return style.margin[1].is_auto() ? TextAlign::Center : TextAlign::Right;
}

// Anything that draws, limits the size, moves the content or links must be absent, or dissolving
// the box would change the result. The border radius isn't tested, since it shows nothing without
// a background or border.
bool is_dissolvable(const BoxStyle& style, const std::optional<std::uint32_t>& link) {
    const auto positive = [](float v) { return v > 0; };
    return !style.background && std::none_of(style.padding.begin(), style.padding.end(), positive) &&
           !any_width_above_zero(style.borders) && !style.width && !style.max_width && !(style.min_height > 0) &&
           !style.quote_bar && (!style.align || *style.align == TextAlign::Left) && !link;
}

// The margin of the content's outer block moves out through a side
// without padding and border, or into the padding otherwise.
void collapse_side(float& content_margin, float& box_margin, float& padding, float border_width) {
    // With a content margin of 16 and a box margin of 10, an open side ends with a box margin of
    // 16. With padding 8 the padding becomes 24 and the box margin stays 10. The content margin is
    // zeroed either way, so it can't count twice.
    const float taken = content_margin;
    content_margin = 0;
    if (padding <= 0 && border_width <= 0) box_margin = std::max(box_margin, taken);
    else padding += taken;
}

struct BoxContent {
    std::vector<Block> blocks;
    BoxStyle style;
    std::optional<std::uint32_t> link;
};

BoxContent build_box_content(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                             ParentPlacement parent, const TextStyle& own, std::uint32_t depth) {
    // A builder of its own keeps the children out of the parent's flow until the caller has
    // decided whether the box dissolves.
    BlockBuilder child = BlockBuilder::for_style(own);
    walk_children(context, element, own, child, depth);
    BoxContent out;
    out.style = box_style_of(tag, style, parent.block_align);
    out.blocks = finish_builder(std::move(child));
    // For other tags a link in the text style stays off the box, so it alone doesn't keep them
    // from dissolving.
    if (tag == "a") out.link = own.link;
    return out;
}

}  // namespace

std::array<css::BorderSide, 4> resolve_borders(const ElementStyle& style) {
    std::array<css::BorderSide, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& declared = style.border[i];
        out[i].color = declared && declared->color ? declared->color : style.border_color;
        // A side without a declaration is drawn only if the border style is explicitly visible,
        // with 3 as the default width. For a declared side an explicitly invisible style gives 0;
        // otherwise the common width replaces the side's own only if that is above 0. With a
        // common width of 2, a side of 5 becomes 2 and a side of 0 stays 0.
        if (!declared) out[i].width = style.border_style_visible == true ? style.border_width.value_or(3.0f) : 0.0f;
        else if (style.border_style_visible == false) out[i].width = 0;
        else out[i].width = style.border_width && declared->width > 0 ? *style.border_width : declared->width;
    }
    return out;
}

BoxStyle box_style_of(std::string_view tag, const ElementStyle& style, std::optional<TextAlign> inherited_align) {
    BoxStyle out;
    out.borders = resolve_borders(style);
    // The bar stands in for a missing border, so a quote that draws its own border gets no bar.
    if (tag == "blockquote" && !any_width_above_zero(out.borders)) {
        out.borders = {};
        out.quote_bar = true;
    }
    if (style.background.is_color()) out.background = style.background.color;
    for (std::size_t i = 0; i < 4; ++i) out.padding[i] = style.padding[i].value_or(0.0f);
    if (style.border_radius) out.border_radius = *style.border_radius;
    out.min_height = style.min_height.value_or(0.0f);
    out.width = style.width;
    out.max_width = style.max_width;
    out.align = align_from_margins(style, inherited_align);
    return out;
}

// The factor scales with the font: `h2` at 20 gives 16.6. Lists inside a list and tags not named
// here give 0.
float default_block_margin(std::string_view tag, float font_size, bool inside_list) {
    float factor = 0;
    if (tag == "p" || tag == "dl" || tag == "h3" || tag == "pre" || tag == "xmp" || tag == "figure" ||
        tag == "listing" || tag == "blockquote")
        factor = 1;
    else if (tag == "ul" || tag == "ol" || tag == "dir" || tag == "menu") factor = inside_list ? 0.0f : 1.0f;
    else if (tag == "h1") factor = 0.67f;
    else if (tag == "h2") factor = 0.83f;
    else if (tag == "h4") factor = 1.33f;
    else if (tag == "h5") factor = 1.67f;
    else if (tag == "h6") factor = 2.33f;
    return factor * font_size;
}

float declared_margin_or(const MarginValue& declared, float fallback) {
    switch (declared.kind) {
    case MarginValue::Kind::Px: return std::max(declared.value, 0.0f);
    case MarginValue::Kind::Auto: return 0;
    case MarginValue::Kind::Unset: break;
    }
    return fallback;
}

void build_block_box(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                     ParentPlacement parent, const TextStyle& own, BlockBuilder& builder, std::uint32_t depth) {
    // Text gathered so far must become a paragraph first, or it would end up after this box.
    flush_paragraph(builder);
    BoxContent content = build_box_content(context, element, tag, style, parent, own, depth);
    const float fallback = default_block_margin(tag, own.font_size, parent.list_depth > 0);
    float top = declared_margin_or(style.margin[0], fallback);
    float bottom = declared_margin_or(style.margin[2], fallback);
    std::vector<Block>& blocks = content.blocks;
    if (is_dissolvable(content.style, content.link)) {
        // An undecorated element without content leaves nothing behind, not even its margins.
        if (blocks.empty()) return;
        // The larger margin wins instead of the sum: 16 on the element and 10 on its first child
        // give 16.
        blocks.front().margin_top = std::max(blocks.front().margin_top, top);
        blocks.back().margin_bottom = std::max(blocks.back().margin_bottom, bottom);
        for (Block& block : blocks) builder.blocks.push_back(std::move(block));
        return;
    }
    BoxStyle& box = content.style;
    // An empty box is still added when it has decoration, and keeps its own margins. The guard is
    // needed because `front` and `back` require a block.
    if (!blocks.empty()) {
        // Changes `top` and the padding in place, so both sides must be settled before the box is
        // moved into the payload below.
        collapse_side(blocks.front().margin_top, top, box.padding[0], box.borders[0].width);
        collapse_side(blocks.back().margin_bottom, bottom, box.padding[2], box.borders[2].width);
    }
    auto payload = std::make_unique<BoxBlock>(BoxBlock{std::move(blocks), content.link, std::move(box)});
    builder.blocks.push_back({std::move(payload), top, bottom});
}

InlineBox build_inline_box(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                           ParentPlacement parent, const TextStyle& own, std::uint32_t depth) {
    BoxContent content = build_box_content(context, element, tag, style, parent, own, depth);
    return {std::move(content.blocks), content.link, std::move(content.style)};
}

void place_inline_box(InlineBox& box, const ElementStyle& style, BlockBuilder& builder) {
    box.style.auto_width = !style.width;
    // Replaces the alignment set while building, so only the element's own automatic margins place
    // an inline box, not the parent's alignment.
    box.style.align = align_from_margins(style, std::nullopt);
    if (!box.blocks.empty()) {
        // The outer margins of the content always turn into padding here, whether or not the side
        // is open: padding 4 and a first margin of 12 give 16.
        box.style.padding[0] += box.blocks.front().margin_top;
        box.blocks.front().margin_top = 0;
        box.style.padding[2] += box.blocks.back().margin_bottom;
        box.blocks.back().margin_bottom = 0;
    }
    push_inline_item(builder.inline_content, std::move(box));
}

}  // namespace quillery
