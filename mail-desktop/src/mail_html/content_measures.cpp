/*
 * Estimates how much width a piece of mail content asks for, by walking nested blocks and inline
 * items recursively. Three measures share that walk: a width in pixels, a relative weight counted
 * roughly in characters, and a yes/no answer on wide content. Blocks in a list stand below one
 * another, so the widest one decides, while table cells and columns are added up. The pixel width
 * of a table comes from the minimum widths stored in its cells, so an inner table needs those
 * filled in before an outer one is measured.
 */
#include "mail_html/content_measures.h"

#include <algorithm>

namespace quillery {

namespace {

// Share of the font size one character is taken to fill: 10 characters at size 14 count as 10 * 14
// * 0.6 = 84 pixels.
constexpr float kAverageCharWidth = 0.6f;
constexpr float kListIndent = 28;
constexpr float kReferenceFontSize = 14;
constexpr float kLongestLineCounted = 50;
constexpr float kPixelsPerChar = 7;
constexpr float kUnsizedImageWeight = 10;
constexpr float kPercentColumnWeight = 10;
constexpr float kInlineBoxWeight = 2;
constexpr float kListWeight = 3;
constexpr float kRuleWeight = 1;
constexpr float kWideImage = 120;

// UTF-8 bytes of the form 10xxxxxx continue a character begun earlier. Skipping them counts a
// two-byte letter once.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters of the longest piece between separators (lines: "\n"; words: " " and "\n").
std::size_t longest_piece(const std::string& text, bool words) {
    std::size_t longest = 0, current = 0;
    for (const char c : text) {
        if (c == '\n' || (words && c == ' ')) {
            longest = std::max(longest, current);
            current = 0;
        } else if (!is_continuation_byte(c)) {
            ++current;
        }
    }
    // The last piece has no separator after it, so it is compared here. "to be\nseen" gives 5 for
    // lines ("to be") and 4 for words ("seen").
    return std::max(longest, current);
}

// Starts from 0, so an empty list measures 0 and a negative measure never wins.
float largest(const std::vector<Block>& blocks, auto measure) {
    float out = 0;
    for (const Block& block : blocks) out = std::max(out, measure(block));
    return out;
}

float horizontal_padding(const BoxStyle& style) { return style.padding[1] + style.padding[3]; }

float item_width(ContentWidthMode mode, const InlineItem& item, const Paragraph& paragraph) {
    if (const auto* text = std::get_if<StyledText>(&item)) {
        // Text that may wrap can shrink to its longest word. With no_wrap set, the longest line
        // counts in both modes.
        const bool lines = mode == ContentWidthMode::Max || paragraph.no_wrap;
        return static_cast<float>(longest_piece(*text->text, !lines)) * paragraph.font_size * kAverageCharWidth;
    }
    // Only a pixel width says anything here; a percentage depends on the container, so it counts
    // as 0, as does a missing width.
    if (const auto* image = std::get_if<ImageItem>(&item)) return image->width && image->width->is_px() ? image->width->value : 0;
    // std::get throws for another alternative, so a new kind of inline item needs its own branch
    // before this line.
    const auto& box = std::get<InlineBox>(item);
    return content_width(mode, box.blocks) + horizontal_padding(box.style);
}

// Cells of 100 and 60 make a row of 160 side by side, but of 100 when the row stacks them. The
// mode plays no part.
float table_width(const TableBlock& table) {
    float out = 0;
    for (const TableRow& row : table.rows) {
        float row_width = 0;
        for (const TableCell& cell : row.cells)
            row_width = row.stack_cells ? std::max(row_width, cell.min_width) : row_width + cell.min_width;
        out = std::max(out, row_width);
    }
    return out;
}

bool item_is_wide(const InlineItem& item) {
    if (const auto* image = std::get_if<ImageItem>(&item))
        return image->width && (image->width->is_percent() || image->width->value >= kWideImage);
    if (const auto* box = std::get_if<InlineBox>(&item))
        return std::any_of(box->blocks.begin(), box->blocks.end(), [](const Block& b) { return has_wide_content(b); });
    return false;
}

}  // namespace

float content_width(ContentWidthMode mode, const std::vector<Block>& blocks) {
    return largest(blocks, [mode](const Block& block) { return content_width(mode, block); });
}

float content_width(ContentWidthMode mode, const Block& block) {
    float out = 0;
    if (const auto* paragraph = std::get_if<Paragraph>(&block.kind)) {
        // The widest single item counts; the widths of neighbouring items are not added.
        for (const InlineItem& item : paragraph->items) out = std::max(out, item_width(mode, item, *paragraph));
    } else if (const auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind)) {
        out = content_width(mode, (*box)->blocks) + horizontal_padding((*box)->style);
        const auto& width = (*box)->style.width;
        // A declared pixel width only raises the estimate; wider content keeps its own width.
        if (width && width->is_px()) out = std::max(out, width->value);
    } else if (const auto* list = std::get_if<ListBlock>(&block.kind)) {
        for (const ListItem& item : list->items) out = std::max(out, content_width(mode, item.blocks));
        out += kListIndent;
    } else if (const auto* table = std::get_if<std::unique_ptr<TableBlock>>(&block.kind)) {
        out = table_width(**table);
    } else if (const auto* group = std::get_if<TableGroup>(&block.kind)) {
        out = content_width(mode, group->blocks);
    }
    // Negative padding could push the sum below zero, so the result is held at 0 or more.
    return std::max(out, 0.0f);
}

float char_weight_of_blocks(const std::vector<Block>& blocks) {
    return largest(blocks, [](const Block& block) { return char_weight(block); });
}

float char_weight(const Block& block) {
    if (const auto* paragraph = std::get_if<Paragraph>(&block.kind)) {
        float sum = 0;
        for (const InlineItem& item : paragraph->items) sum += char_weight_of_item(item, paragraph->font_size);
        return sum;
    }
    if (const auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind)) return char_weight_of_blocks((*box)->blocks);
    if (const auto* list = std::get_if<ListBlock>(&block.kind)) {
        float out = 0;
        for (const ListItem& item : list->items) out = std::max(out, char_weight_of_blocks(item.blocks));
        return kListWeight + out;
    }
    if (const auto* table = std::get_if<std::unique_ptr<TableBlock>>(&block.kind)) {
        float sum = 0;
        // Brings the three column kinds to one scale: a 140 pixel column gives 140 / 7 = 20, a
        // percentage column 10, and a weighted column its own value.
        for (const ColumnWidth& column : (*table)->columns) {
            switch (column.kind) {
            case ColumnWidth::Kind::Px: sum += column.value / kPixelsPerChar; break;
            case ColumnWidth::Kind::Percent: sum += kPercentColumnWeight; break;
            case ColumnWidth::Kind::Weight: sum += column.value; break;
            }
        }
        return sum;
    }
    if (const auto* group = std::get_if<TableGroup>(&block.kind)) return char_weight_of_blocks(group->blocks);
    return kRuleWeight;
}

float char_weight_of_item(const InlineItem& item, float font_size) {
    if (const auto* text = std::get_if<StyledText>(&item)) {
        // The cap keeps one long line from dominating: 80 characters at size 28 count as 50 * 28 /
        // 14 = 100.
        const float longest = std::min(static_cast<float>(longest_piece(*text->text, false)), kLongestLineCounted);
        return longest * font_size / kReferenceFontSize;
    }
    if (const auto* image = std::get_if<ImageItem>(&item))
        return image->width && image->width->is_px() ? image->width->value / kPixelsPerChar : kUnsizedImageWeight;
    return char_weight_of_blocks(std::get<InlineBox>(item).blocks) + kInlineBoxWeight;
}

bool has_wide_content(const Block& block) {
    if (std::holds_alternative<std::unique_ptr<TableBlock>>(block.kind) || std::holds_alternative<TableGroup>(block.kind))
        return true;
    if (const auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind))
        return std::any_of((*box)->blocks.begin(), (*box)->blocks.end(), [](const Block& b) { return has_wide_content(b); });
    if (const auto* paragraph = std::get_if<Paragraph>(&block.kind))
        return std::any_of(paragraph->items.begin(), paragraph->items.end(), item_is_wide);
    return false;
}

}  // namespace quillery
