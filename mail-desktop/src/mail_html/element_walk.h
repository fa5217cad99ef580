// The walk that turns the styled HTML tree of a mail into the blocks of its
// render document: what is dropped, what each element becomes, and when the
// pending inline content is closed into a paragraph.
#pragma once

#include "mail_html/build_context.h"
#include "mail_html/inline_builder.h"
#include "mail_html/text_style.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillery {

inline constexpr std::uint32_t kMaxWalkDepth = 160;

// The blocks of one container: the document, a box, a list item or a cell.
struct BlockBuilder {
    std::vector<Block> blocks;
    InlineBuilder inline_content;
    LineHeight line_height = LineHeight::factor(1.5f);
    float font_size = 14;
    bool no_wrap = false;
    TextAlign text_align = TextAlign::Left;

    // A container whose paragraph defaults come from its element's text style.
    static BlockBuilder for_style(const TextStyle& style);
};

// Tags dropped with everything inside them.
bool is_skipped_tag(std::string_view tag);
// Tags that make blocks unless their style says inline.
bool is_block_tag(std::string_view tag);

void walk_element(BuildContext& context, NodeId element, const TextStyle& parent, BlockBuilder& builder,
                  std::uint32_t depth);
void walk_children(BuildContext& context, NodeId node, const TextStyle& style, BlockBuilder& builder,
                   std::uint32_t depth);
void push_block(BlockBuilder& builder, BlockKind kind, float margin_top, float margin_bottom);
void flush_paragraph(BlockBuilder& builder);
// The builder's blocks with the pending paragraph closed and adjacent
// floating tables grouped side by side.
std::vector<Block> finish_builder(BlockBuilder&& builder);

// Pixel value of a line height at a font size, never below that size.
float line_height_px(const LineHeight& line_height, float font_size);

}  // namespace quillery
