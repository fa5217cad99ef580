// Long columns of a rendered mail (the blocks of a stack, the rows of a
// table) build only the slots in or near the visible part; every run of the
// others stands as one spacer as tall as those slots were when last laid
// out. Slots never laid out are built in chunks, a frame at a time, until
// all are measured, so no frame lays out a whole large mail at once. What
// the skipped slots would have registered (their texts for the selection,
// the ids their links take, the remote pictures they ask for) is accounted
// for without building them.
#pragma once

#include "mail_html/mail_document.h"
#include "qui/element.h"
#include "qui/inline_part.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quillery {

struct MailRenderContext;

// The heights of one column's slots, kept across frames for a document.
struct ColumnMemory {
    std::vector<float> heights;  // NaN: never laid out at this width
    double width = -1;
    float scale = 0;
    bool remote_images = false;
    // The part of the column seen last frame, in its own coordinates.
    std::optional<std::pair<double, double>> visible;
    // Whether each slot holds a link, a stop of the keyboard's Tab walk.
    std::vector<bool> links;
};

// What the renders of one document keep across frames, by the address of
// what they show: the columns, and the links inside texts (whose focus must
// outlive the frame).
class RenderMemory {
public:
    void serve(const SharedMailDocument& document);
    ColumnMemory& column(const void* identity) { return columns_[identity]; }
    qui::InlineParts& link_parts(const void* identity) { return link_parts_[identity]; }

private:
    SharedMailDocument document_;
    std::unordered_map<const void*, ColumnMemory> columns_;
    std::unordered_map<const void*, qui::InlineParts> link_parts_;
};

// Columns with fewer slots are built whole.
inline constexpr std::size_t kWindowedSlots = 32;

// How a column builds, skips and looks into its slots: `build(i, column)`
// adds slot i's elements to the column and returns the last of them, whose
// bottom ends the slot; `skip(i)` accounts for a slot not built;
// `holds_link(i)` tells whether slot i has a link.
struct ColumnSlots {
    std::function<qui::Element*(std::size_t, qui::Element&)> build;
    std::function<void(std::size_t)> skip;
    std::function<bool(std::size_t)> holds_link;
};

// A column of `count` slots. Only a column whose width does not hang on its
// slots (`fixed_width`) leaves any out: the width of one that shrinks to its
// content would change with the slots built. Beyond the slots built on
// either side, the nearest one with a link is built too, so that Tab and
// Shift+Tab go on from the last link built to the next.
qui::AnyElement windowed_column(MailRenderContext& context, const void* identity, std::size_t count, double gap,
                                bool fixed_width, const ColumnSlots& each);

// What a block would register if it were rendered: its texts in the
// selection, the ids of its links, its remote pictures.
void account_block(MailRenderContext& context, const Block& block);
// Whether a block (a table's row), rendered, would hold a link.
bool block_holds_link(MailRenderContext& context, const Block& block);
bool row_holds_link(MailRenderContext& context, const TableRow& row);

}  // namespace quillery
