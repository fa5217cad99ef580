// Elements that draw a box of their own: the box decoration derived from the
// element style, the default margins of the tags, and the two rules that
// keep the document small: undecorated blocks dissolve into their parent and
// vertical margins collapse through sides without padding or border.
#pragma once

#include "mail_html/element_walk.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillery {

std::array<css::BorderSide, 4> resolve_borders(const ElementStyle& style);
BoxStyle box_style_of(std::string_view tag, const ElementStyle& style, std::optional<TextAlign> inherited_align);
// Top and bottom margin (equal) of a tag at a font size.
float default_block_margin(std::string_view tag, float font_size, bool inside_list);
// A declared margin side replaces the default: a length (negative gives 0), auto gives 0.
float declared_margin_or(const MarginValue& declared, float fallback);

// The parent-side values a box builder needs from the walk.
struct ParentPlacement {
    std::optional<TextAlign> block_align;
    std::uint8_t list_depth = 0;
};

void build_block_box(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                     ParentPlacement parent, const TextStyle& own, BlockBuilder& builder, std::uint32_t depth);
InlineBox build_inline_box(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                           ParentPlacement parent, const TextStyle& own, std::uint32_t depth);
// Sizes, alignment and margins of an inline box before it joins the flow.
void place_inline_box(InlineBox& box, const ElementStyle& style, BlockBuilder& builder);

}  // namespace quillery
