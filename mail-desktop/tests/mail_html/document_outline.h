// A compact text outline of a render document's blocks, for tests that
// check structure rather than pixels.
#pragma once

#include "mail_html/mail_document.h"
#include "mail_html/parse_mail_html.h"

#include <string>

namespace quillery::testing {

// Declared ahead because blocks hold items, and items and blocks hold further blocks: the three
// functions call each other.
inline std::string outline(const std::vector<Block>& blocks);

// An item that is neither text nor image must be an InlineBox; std::get throws for anything else.
inline std::string outline_item(const InlineItem& item) {
    if (const auto* text = std::get_if<StyledText>(&item)) return "\"" + *text->text + "\"";
    if (const auto* image = std::get_if<ImageItem>(&item)) return "img(" + *image->alt + ")";
    return "ibox{" + outline(std::get<InlineBox>(item).blocks) + "}";
}

inline std::string outline_block(const Block& block) {
    if (const auto* paragraph = std::get_if<Paragraph>(&block.kind)) {
        std::string out = "p(";
        for (std::size_t i = 0; i < paragraph->items.size(); ++i)
            out += (i ? " " : "") + outline_item(paragraph->items[i]);
        return out + ")";
    }
    if (const auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind)) return "box{" + outline((*box)->blocks) + "}";
    if (const auto* list = std::get_if<ListBlock>(&block.kind)) {
        std::string out = "list[";
        // An item without a marker prints "-", which keeps it distinct from a bullet: "list[-
        // p("a")]".
        for (std::size_t i = 0; i < list->items.size(); ++i)
            out += (i ? "; " : "") + list->items[i].marker.value_or("-") + " " + outline(list->items[i].blocks);
        return out + "]";
    }
    if (const auto* table = std::get_if<std::unique_ptr<TableBlock>>(&block.kind)) {
        std::string out = "table[";
        // Cells are parted by "|" and rows only by their brackets, as in
        // "table[tr(p("a")|p("b"))tr(p("c"))]".
        for (const TableRow& row : (*table)->rows) {
            out += "tr(";
            for (std::size_t i = 0; i < row.cells.size(); ++i) out += (i ? "|" : "") + outline(row.cells[i].blocks);
            out += ")";
        }
        return out + "]";
    }
    if (const auto* group = std::get_if<TableGroup>(&block.kind)) return "group{" + outline(group->blocks) + "}";
    // What no branch above matched prints as a rule, so a new block kind needs its own branch or
    // it will pass for "hr".
    return "hr";
}

inline std::string outline(const std::vector<Block>& blocks) {
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) out += (i ? " " : "") + outline_block(blocks[i]);
    return out;
}

// Passes no inline images, so a cid source finds nothing here.
inline SharedMailDocument parse(std::string_view html) { return parse_mail_html(html, {}); }

inline std::string outline_of(std::string_view html) { return outline(parse(html)->blocks); }

// Looks at the given level only, not inside boxes or lists, and throws when nothing matches, which
// fails the test. The reference points into `blocks`, so the document must outlive it.
template <class T>
const T& first_of(const std::vector<Block>& blocks) {
    for (const Block& block : blocks)
        if (const auto* found = std::get_if<T>(&block.kind)) return *found;
    throw std::runtime_error("no such block");
}

}  // namespace quillery::testing
