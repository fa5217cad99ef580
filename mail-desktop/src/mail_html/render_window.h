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

// A column of `count` slots. `build(i, column)` adds slot i's elements to
// the column and returns the last of them, whose bottom ends the slot;
// `skip(i)` accounts for a slot not built. Only a column whose width does
// not hang on its slots (`fixed_width`) leaves any out: the width of one
// that shrinks to its content would change with the slots built.
qui::AnyElement windowed_column(MailRenderContext& context, const void* identity, std::size_t count, double gap,
                                bool fixed_width, const std::function<qui::Element*(std::size_t, qui::Element&)>& build,
                                const std::function<void(std::size_t)>& skip);

// What a block would register if it were rendered: its texts in the
// selection, the ids of its links, its remote pictures.
void account_block(MailRenderContext& context, const Block& block);

}  // namespace quillery
