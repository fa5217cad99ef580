/*
 * Recursion turns styled elements into blocks. walk_element computes an element's own style,
 * settles on one outcome for it and hands its text style down, while walk_children sends child
 * elements back to walk_element and appends text to the builder. A builder holds finished blocks
 * plus one open paragraph, so that paragraph has to be flushed before a block is added, or the
 * document order breaks. The shared BuildContext carries the background colour that html and body
 * elements set. finish_builder comes last, because it closes the final paragraph and consumes the
 * builder.
 */
#include "mail_html/element_walk.h"

#include "mail_html/block_boxes.h"
#include "mail_html/mail_images.h"
#include "mail_html/mail_lists.h"
#include "mail_html/mail_tables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillery {

namespace {

constexpr std::array<std::string_view, 28> kSkippedTags = {
    "script", "style", "head",   "title",    "meta",   "link",   "noscript", "template", "iframe", "object",
    "embed",  "video", "audio",  "canvas",   "svg",    "math",   "input",    "select",   "textarea", "option",
    "map",    "area",  "base",   "colgroup", "col",    "frame",  "frameset", "applet"};

constexpr std::array<std::string_view, 43> kBlockTags = {
    "p",       "div",     "h1",     "h2",       "h3",     "h4",      "h5",    "h6",      "blockquote", "pre",
    "li",      "dl",      "dt",     "dd",       "center", "section", "article", "header", "footer",     "main",
    "nav",     "aside",   "address", "figure",  "figcaption", "form", "fieldset", "legend", "body",    "html",
    "details", "summary", "tr",     "td",       "th",     "tbody",   "thead", "tfoot",   "caption",    "hgroup",
    "xmp",     "listing", "plaintext"};

enum class WalkKind { Inline, InlineBox, Block, List, Table, Rule };

// The order of the tests decides: lists, rules and tables keep their kind whatever their display
// says, and inline-block wins over the tag's default. A div with display inline is walked as
// Inline, a span with display block as Block, and a table with display block stays a Table.
WalkKind kind_of(std::string_view tag, const ElementStyle& style) {
    if (tag == "ul" || tag == "ol" || tag == "dir" || tag == "menu") return WalkKind::List;
    if (tag == "hr") return WalkKind::Rule;
    if (tag == "table") return WalkKind::Table;
    if (style.display == DisplayKind::InlineBlock) return WalkKind::InlineBox;
    if (is_block_tag(tag)) return style.display == DisplayKind::Inline ? WalkKind::Inline : WalkKind::Block;
    return style.display == DisplayKind::Block ? WalkKind::Block : WalkKind::Inline;
}

// A side declared as 0 counts the same as an undeclared one.
bool has_declared_padding(const ElementStyle& style) {
    return std::any_of(style.padding.begin(), style.padding.end(), [](const auto& side) { return side && *side > 0; });
}

// Makes no box: the element's children go into the caller's builder, whose paragraph defaults are
// replaced. The flush has to come before the new defaults are stored, since flush_paragraph reads
// them and would otherwise apply them to content gathered earlier.
void walk_root_element(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                       const TextStyle& parent, BlockBuilder& builder, std::uint32_t depth) {
    // A body inside html is walked later, so its colour replaces the one html set.
    if (style.background.is_color()) context.background = style.background.color;
    const TextStyle own = resolve_text_style(context, element, tag, style, parent);
    flush_paragraph(builder);
    builder.text_align = own.text_align;
    builder.no_wrap = own.no_wrap;
    builder.line_height = own.line_height;
    builder.font_size = own.font_size;
    walk_children(context, element, own, builder, depth);
}

void walk_rule(const ElementStyle& style, const TextStyle& parent, BlockBuilder& builder) {
    std::optional<CssColor> color;
    // The first border side with a colour wins, then the background, then the text colour. If none
    // is declared, the Rule is stored without a colour.
    for (const css::BorderSide& side : resolve_borders(style)) {
        if (side.color) {
            color = side.color;
            break;
        }
    }
    if (!color && style.background.is_color()) color = style.background.color;
    if (!color) color = style.color;
    // Half the surrounding font size is the fallback margin, so a rule in 14px text gets 7 above
    // and below.
    const float fallback = parent.font_size / 2;
    push_block(builder, Rule{color}, declared_margin_or(style.margin[0], fallback),
               declared_margin_or(style.margin[2], fallback));
}

// Unset, auto and negative margins all give 0, so -8px does not pull a table over its neighbour.
float table_margin(const MarginValue& margin) { return margin.is_px() ? std::max(margin.value, 0.0f) : 0.0f; }

void walk_inline(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                 const TextStyle& parent, TextStyle own, BlockBuilder& builder, std::uint32_t depth) {
    // Padding together with a colour takes a box of its own. The text style's background is
    // cleared first, so that the runs inside do not start out with a background as well.
    if (has_declared_padding(style) && style.background.is_color()) {
        own.background.reset();
        InlineBox box = build_inline_box(context, element, tag, style, {parent.block_align, parent.list_depth}, own, depth);
        place_inline_box(box, style, builder);
        return;
    }
    // An unset background keeps what the text style already holds, a transparent one removes it
    // and a colour replaces it.
    if (style.background.is_set())
        own.background = style.background.is_color() ? std::optional(style.background.color) : std::nullopt;
    walk_children(context, element, own, builder, depth);
}

}  // namespace

BlockBuilder BlockBuilder::for_style(const TextStyle& style) {
    BlockBuilder builder;
    builder.line_height = style.line_height;
    builder.font_size = style.font_size;
    builder.no_wrap = style.no_wrap;
    builder.text_align = style.text_align;
    return builder;
}

bool is_skipped_tag(std::string_view tag) {
    return std::find(kSkippedTags.begin(), kSkippedTags.end(), tag) != kSkippedTags.end();
}

bool is_block_tag(std::string_view tag) {
    return std::find(kBlockTags.begin(), kBlockTags.end(), tag) != kBlockTags.end();
}

float line_height_px(const LineHeight& line_height, float font_size) {
    const float px = line_height.kind == LineHeight::Kind::Factor ? line_height.value * font_size : line_height.value;
    // A NaN compares false with everything, so the size test alone would let it through. A factor
    // of 1.5 at 14px gives 21, while a declared 10px at 14px is raised to 14.
    return std::isnan(px) || px < font_size ? font_size : px;
}

void walk_element(BuildContext& context, NodeId element, const TextStyle& parent, BlockBuilder& builder,
                  std::uint32_t depth) {
    // Bounds the recursion, since walk_children adds 1 for each element level. A deeper element is
    // dropped with its whole subtree.
    if (depth > kMaxWalkDepth) return;
    const std::string& tag = context.tree[element].tag;
    // The presence of the hidden attribute is enough, whatever its value. It is tested before the
    // style is computed, so no declaration can bring the element back.
    if (is_skipped_tag(tag) || context.tree.attribute(element, "hidden")) return;
    const ElementStyle style = compute_element_style(context.sheet_declarations, context.tree, element, tag,
                                                     parent.font_size);
    if (style.is_invisible()) return;
    // The break takes the parent's run style, as no text style has been resolved for the element
    // yet. The visibility test above still applies, so a br with display none adds no break.
    if (tag == "br") {
        push_line_break(builder.inline_content, parent.run_style());
        return;
    }
    if (tag == "img") {
        // When no item comes back, the builder is left untouched and the text on both sides of the
        // image runs on together.
        if (auto item = build_image_item(context, element, style, parent.link))
            push_inline_item(builder.inline_content, std::move(*item));
        return;
    }
    // Both tags are also in kBlockTags, so they must be caught before kind_of, which would class
    // them as blocks and give them a box.
    if (tag == "html" || tag == "body") {
        walk_root_element(context, element, tag, style, parent, builder, depth);
        return;
    }
    const WalkKind kind = kind_of(tag, style);
    TextStyle own = resolve_text_style(context, element, tag, style, parent);
    if (kind == WalkKind::Inline) {
        walk_inline(context, element, tag, style, parent, std::move(own), builder, depth);
        return;
    }
    // From here on the element forms a block or box, and its style is passed along with the
    // background in it. Clearing the copy in the text style keeps the runs inside from carrying it
    // too. Inline elements have already returned with theirs intact.
    own.background.reset();
    // Alignment and list depth come from the parent, because they place this element; the values
    // in own apply to what is inside it.
    const ParentPlacement placement{parent.block_align, parent.list_depth};
    switch (kind) {
    case WalkKind::InlineBox: {
        InlineBox box = build_inline_box(context, element, tag, style, placement, own, depth);
        place_inline_box(box, style, builder);
        break;
    }
    case WalkKind::Block: build_block_box(context, element, tag, style, placement, own, builder, depth); break;
    case WalkKind::List: build_list(context, element, tag, style, placement, own, builder, depth); break;
    case WalkKind::Table:
        // The table is built before push_block closes the pending paragraph. The order still
        // holds, because build_table_block is not given this builder.
        push_block(builder, build_table_block(context, element, style, parent.block_align, own, depth),
                   table_margin(style.margin[0]), table_margin(style.margin[2]));
        break;
    case WalkKind::Rule: walk_rule(style, parent, builder); break;
    case WalkKind::Inline: break;
    }
}

void walk_children(BuildContext& context, NodeId node, const TextStyle& style, BlockBuilder& builder,
                   std::uint32_t depth) {
    for (const NodeId child : context.tree[node].children) {
        const HtmlNode& child_node = context.tree[child];
        // Text below 2px is dropped, but child elements are walked even then, as they may declare
        // a larger size. Nodes that are neither element nor text add nothing.
        if (child_node.is_element()) {
            walk_element(context, child, style, builder, depth + 1);
        } else if (child_node.kind == HtmlNode::Kind::Text && style.font_size >= 2) {
            push_text(builder.inline_content, child_node.text, style.run_style(), style.font_size,
                      style.preserve_white_space, style.text_transform);
        }
    }
}

void push_block(BlockBuilder& builder, BlockKind kind, float margin_top, float margin_bottom) {
    flush_paragraph(builder);
    builder.blocks.push_back({std::move(kind), margin_top, margin_bottom});
}

void flush_paragraph(BlockBuilder& builder) {
    InlineBuilder& content = builder.inline_content;
    float dominant = builder.font_size;
    std::uint64_t most = 0;
    // The size with the most written bytes speaks for the paragraph, and on a tie the one seen
    // later wins: 5 bytes at 14px followed by 5 at 20px give 20. Without a tally the builder's own
    // size stands.
    for (const auto& [size, bytes] : content.size_tally) {
        if (bytes >= most) {
            most = bytes;
            dominant = size;
        }
    }
    // The pending text has to join the items before they are moved out. Resetting the builder also
    // turns pending_space back on, so the next paragraph drops its leading spaces.
    if (auto text = take_styled_text(content, true)) content.items.emplace_back(std::move(*text));
    std::vector<InlineItem> items = std::move(content.items);
    content = InlineBuilder{};
    // White space between two blocks ends here and makes no paragraph.
    if (items.empty()) return;
    // The clamp also feeds the line height: mostly 48px text gives a paragraph size of 32 and, at
    // a factor of 1.5, a line height of 48. The runs themselves are not changed.
    const float font_size = std::clamp(dominant, 10.0f, 32.0f);
    Paragraph paragraph{std::move(items), font_size, line_height_px(builder.line_height, font_size), builder.no_wrap,
                        builder.text_align};
    builder.blocks.push_back({std::move(paragraph), 0, 0});
}

std::vector<Block> finish_builder(BlockBuilder&& builder) {
    flush_paragraph(builder);
    std::vector<Block> out;
    out.reserve(builder.blocks.size());
    const auto floating_table = [](const Block& block) {
        const auto* table = std::get_if<std::unique_ptr<TableBlock>>(&block.kind);
        return table && (*table)->floats;
    };
    // For floating tables A, B and C in a row, A is stored plain, B turns it into a group of A and
    // B, and C joins that group. Any other block in between ends the group, and a floating table
    // with no floating neighbour stays ungrouped.
    for (Block& block : builder.blocks) {
        if (floating_table(block) && !out.empty()) {
            Block& last = out.back();
            if (auto* group = std::get_if<TableGroup>(&last.kind)) {
                group->blocks.push_back(std::move(block));
                continue;
            }
            if (floating_table(last)) {
                // The group takes the larger margin on each side, so tops of 8 and 12 give 12. It
                // is assembled completely before it overwrites last, whose content has been moved
                // into it.
                Block grouped{TableGroup{}, std::max(last.margin_top, block.margin_top),
                              std::max(last.margin_bottom, block.margin_bottom)};
                auto& members = std::get<TableGroup>(grouped.kind).blocks;
                members.push_back(std::move(last));
                members.push_back(std::move(block));
                last = std::move(grouped);
                continue;
            }
        }
        out.push_back(std::move(block));
    }
    return out;
}

}  // namespace quillery
