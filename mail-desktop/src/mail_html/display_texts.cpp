/*
 * Builds a mail document from HTML, then walks its whole block tree and fills in the text analysis
 * of each styled run before returning it. The walk is a mutual recursion: one function dispatches
 * on a block's kind, the other feeds it the child blocks of boxes, list items, table cells and
 * groups.
 */
#include "mail_html/display_texts.h"

#include "mail_html/parse_mail_html.h"
#include "qui/text_analysis.h"

namespace quillery {

namespace {

// Declared ahead because the two functions call each other.
void analyse_blocks(std::vector<Block>& blocks);

void analyse_block(Block& block) {
    std::visit(
        [](auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Paragraph>) {
                // An inline box holds blocks of its own, so the walk re-enters the block level
                // from inside a paragraph. Items of other kinds are left untouched.
                for (InlineItem& item : kind.items) {
                    if (auto* text = std::get_if<StyledText>(&item))
                        text->display = qui::TextAnalysis::of(
                            QString::fromUtf8(text->text->data(), static_cast<qsizetype>(text->text->size())));
                    else if (auto* box = std::get_if<InlineBox>(&item)) analyse_blocks(box->blocks);
                }
            } else if constexpr (std::is_same_v<Kind, std::unique_ptr<BoxBlock>>) {
                analyse_blocks(kind->blocks);
            } else if constexpr (std::is_same_v<Kind, ListBlock>) {
                for (ListItem& item : kind.items) analyse_blocks(item.blocks);
            } else if constexpr (std::is_same_v<Kind, std::unique_ptr<TableBlock>>) {
                for (TableRow& row : kind->rows)
                    for (TableCell& cell : row.cells) analyse_blocks(cell.blocks);
            } else if constexpr (std::is_same_v<Kind, TableGroup>) {
                analyse_blocks(kind.blocks);
            }
        },
        block.kind);
}

void analyse_blocks(std::vector<Block>& blocks) {
    for (Block& block : blocks) analyse_block(block);
}

}  // namespace

SharedMailDocument parse_mail_html_for_display(std::string_view html, const InlineImages& inline_images,
                                               std::string_view limits_text) {
    // The analysis writes into the blocks, so it has to finish before the document is handed out.
    std::shared_ptr<MailDocument> document = build_mail_document(html, inline_images, limits_text);
    analyse_blocks(document->blocks);
    return document;
}

}  // namespace quillery
