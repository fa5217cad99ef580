/*
 * Turns a mail's HTML into the document that is rendered, or into a single paragraph of fallback
 * text when its size, its tree or its style sheets are refused. The steps run from cheap to
 * costly: byte count, tree, sheets, then the walk that builds the blocks. The blocks are then
 * weighed, and a list too deep or too heavy is replaced by a flat one that keeps the content in
 * reading order but loses the nesting.
 */
#include "mail_html/parse_mail_html.h"

#include "mail_html/element_walk.h"
#include "mail_html/siphash.h"
#include "mail_html/style_sheets.h"

#include <string>

namespace quillery {

namespace {

Block text_paragraph(std::string text, float font_size, float line_height) {
    // Taken before the text is moved away below; the single run must cover all of it.
    const auto length = static_cast<std::uint64_t>(text.size());
    StyledText styled{{TextRun{length, RunStyle{}}}, {}, share_text(std::move(text)), nullptr};
    Paragraph paragraph;
    paragraph.items.emplace_back(std::move(styled));
    paragraph.font_size = font_size;
    paragraph.line_height = line_height;
    return {std::move(paragraph), 0, 0};
}

// Only the four settings copied here carry over from the source paragraph.
Block single_item_paragraph(InlineItem item, const Paragraph& like) {
    Paragraph paragraph;
    paragraph.items.push_back(std::move(item));
    paragraph.font_size = like.font_size;
    paragraph.line_height = like.line_height;
    paragraph.no_wrap = like.no_wrap;
    paragraph.text_align = like.text_align;
    return {std::move(paragraph), 0, 0};
}

// Calls itself through flatten_blocks, so containers vanish at any depth and their styles with
// them. A paragraph of text, an inline box with two one-item paragraphs and more text comes out as
// four paragraphs.
void flatten_block(Block&& block, std::vector<Block>& out) {
    if (auto* paragraph = std::get_if<Paragraph>(&block.kind)) {
        for (InlineItem& item : paragraph->items) {
            if (auto* box = std::get_if<InlineBox>(&item)) flatten_blocks(std::move(box->blocks), out);
            else out.push_back(single_item_paragraph(std::move(item), *paragraph));
        }
    } else if (auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind)) {
        flatten_blocks(std::move((*box)->blocks), out);
    } else if (auto* group = std::get_if<TableGroup>(&block.kind)) {
        flatten_blocks(std::move(group->blocks), out);
    } else if (auto* list = std::get_if<ListBlock>(&block.kind)) {
        for (ListItem& item : list->items) {
            // The marker becomes a paragraph of its own ahead of the item's content, in the list's
            // marker size.
            if (item.marker) out.push_back(text_paragraph(*item.marker, list->marker_font_size, list->marker_line_height));
            flatten_blocks(std::move(item.blocks), out);
        }
    } else if (auto* table = std::get_if<std::unique_ptr<TableBlock>>(&block.kind)) {
        for (TableRow& row : (*table)->rows)
            for (TableCell& cell : row.cells) flatten_blocks(std::move(cell.blocks), out);
    } else {
        // A block that holds no others passes through whole, margins included.
        out.push_back(std::move(block));
    }
}

std::shared_ptr<MailDocument> fallback_document(std::string_view text) {
    auto document = std::make_shared<MailDocument>();
    document->blocks.push_back(text_paragraph(std::string(text), 14.0f, 22.4f));
    // The id is that of the fallback text, so refused mails shown with the same text share it.
    document->id = document_id(text);
    return document;
}

}  // namespace

std::uint64_t document_id(std::string_view source) {
    std::string bytes;
    bytes.reserve(source.size() + 1);
    bytes.append(source);
    // The closing byte does not occur in UTF-8 text. It is part of the hash, so dropping it would
    // change every id.
    bytes.push_back('\xFF');
    return siphash13(bytes);
}

SharedMailDocument safe_limits_document(std::string_view limits_text) { return fallback_document(limits_text); }

// Each block weighs 2 to the power of its level, so nesting costs far more than length. A
// top-level paragraph is at level 1 and weighs 2; a top-level table is at level 5 and weighs 32,
// and a paragraph in one of its cells is at level 6 and weighs 64. The walk uses its own stack,
// not recursion.
bool exceeds_layout_budget(const std::vector<Block>& blocks) {
    struct Pending {
        const std::vector<Block>* blocks;
        std::uint32_t depth;
    };
    std::vector<Pending> stack{{&blocks, 0}};
    std::uint64_t total = 0;
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        for (const Block& block : *pending.blocks) {
            const std::uint32_t d = pending.depth;
            std::uint32_t level = d + 1;
            if (const auto* list = std::get_if<ListBlock>(&block.kind)) {
                level = d + 4;
                for (const ListItem& item : list->items) stack.push_back({&item.blocks, level});
            } else if (const auto* table = std::get_if<std::unique_ptr<TableBlock>>(&block.kind)) {
                level = d + 5;
                for (const TableRow& row : (*table)->rows)
                    for (const TableCell& cell : row.cells) stack.push_back({&cell.blocks, level});
            } else if (const auto* paragraph = std::get_if<Paragraph>(&block.kind)) {
                for (const InlineItem& item : paragraph->items)
                    if (const auto* box = std::get_if<InlineBox>(&item)) stack.push_back({&box->blocks, d + 2});
            } else if (const auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind)) {
                stack.push_back({&(*box)->blocks, level});
            } else if (const auto* group = std::get_if<TableGroup>(&block.kind)) {
                stack.push_back({&group->blocks, level});
            }
            // Checked before the shift, which keeps it to 20 places. Level 20 passes here, but its
            // weight of 1,048,576 alone exceeds the total allowed.
            if (level > kMaxLayoutDepth) return true;
            total += std::uint64_t{1} << level;
            if (total > kMaxLayoutWeight) return true;
        }
    }
    return false;
}

void flatten_blocks(std::vector<Block>&& blocks, std::vector<Block>& out) {
    for (Block& block : blocks) flatten_block(std::move(block), out);
    // Leaves the caller an empty list instead of moved-from blocks.
    blocks.clear();
}

SharedMailDocument parse_mail_html(std::string_view html, const InlineImages& inline_images,
                                   std::string_view limits_text) {
    return build_mail_document(html, inline_images, limits_text);
}

std::shared_ptr<MailDocument> build_mail_document(std::string_view html, const InlineImages& inline_images,
                                                  std::string_view limits_text) {
    // Refused before any parsing; a mail of exactly the limit is still accepted.
    if (html.size() > kMaxMailHtmlBytes) return fallback_document(limits_text);
    const ParsedHtml parsed = parse_html_tree(html, kMaxMailHtmlNodes);
    if (!parsed.tree) return fallback_document(limits_text);
    const HtmlTree& tree = *parsed.tree;
    const std::optional<SheetDeclarations> sheets = collect_sheet_declarations(tree);
    if (!sheets) return fallback_document(limits_text);

    BuildContext context{tree, *sheets, inline_images};
    BlockBuilder builder;
    if (tree.root != kNoNode) walk_element(context, tree.root, TextStyle{}, builder, 0);
    std::vector<Block> blocks = finish_builder(std::move(builder));
    // The outer margins are dropped so that the mail starts and ends flush; a single block loses
    // both.
    if (!blocks.empty()) {
        blocks.front().margin_top = 0;
        blocks.back().margin_bottom = 0;
    }
    if (exceeds_layout_budget(blocks)) {
        std::vector<Block> flat;
        flatten_blocks(std::move(blocks), flat);
        blocks = std::move(flat);
    }

    auto document = std::make_shared<MailDocument>();
    document->blocks = std::move(blocks);
    // Links are referred to by their index in this list, which flattening does not touch.
    document->links = std::move(context.links);
    document->background = context.background;
    document->has_remote_images = context.has_remote_images;
    for (auto& [src, source] : context.image_sources)
        if (auto* remote = std::get_if<RemoteImageSource>(&source)) document->remote_images.push_back(*remote);
    document->id = document_id(html);
    return document;
}

}  // namespace quillery
