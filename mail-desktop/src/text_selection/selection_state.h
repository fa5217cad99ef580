// The selection of read-only text drawn as many separate blocks: each render
// lays its blocks over one running offset space, and the selection is a pair
// of offsets in that space, so it stays on the same text across renders.
#pragma once

#include "qui/entity.h"
#include "qui/focus.h"
#include "qui/text_layout.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// What a block's text element laid out and painted: its lines and its
// bounds in window coordinates. Empty until the element is laid out.
struct BlockLayout {
    std::optional<qui::ShapedText> shaped;
    QRectF bounds;
};
using BlockLayoutHandle = std::shared_ptr<BlockLayout>;

struct SelectionBlock {
    std::shared_ptr<const std::string> text;
    BlockLayoutHandle layout;
    std::size_t start = 0;
    // Copied after a line feed rather than a space.
    bool starts_new_line = false;

    std::size_t length() const { return text->size(); }
    std::size_t end() const { return start + length(); }
};

struct OffsetRange {
    std::size_t start = 0, end = 0;
    bool empty() const { return start >= end; }
    bool operator==(const OffsetRange&) const = default;
};

class SelectionState : public qui::EntityBase {
public:
    std::vector<SelectionBlock> blocks;  // those of the latest render
    std::optional<qui::FocusHandle> focus_handle;
    std::size_t anchor = 0;
    std::size_t head = 0;  // the moving end
    std::optional<QPointF> menu_position;
    bool dragging = false;

    OffsetRange selection() const { return {std::min(anchor, head), std::max(anchor, head)}; }
    bool has_selection() const { return anchor != head; }
};

// The last block starting at or before `offset`, when the offset lies within
// it (its end included).
const SelectionBlock* block_at(const SelectionState& state, std::size_t offset);

// The part of a selection that falls in a block's text, as byte indices
// into it on character boundaries; empty when they do not meet.
OffsetRange local_selection(std::string_view text, std::size_t block_start, OffsetRange selection);

// The selected text, blocks joined by a line feed or a space; no-break
// spaces become plain spaces.
std::string selected_text(const SelectionState& state);

// The offset under a window point, from the blocks' last layouts.
std::size_t hit_test(const SelectionState& state, QPointF point);

// The word, or run of punctuation, around an offset.
OffsetRange word_range_at(const SelectionState& state, std::size_t offset);

void select_all(SelectionState& state);

// A left press at `offset`: the caret, a Shift extension, a word (two
// clicks) or a whole block (three or more). Only a single click drags.
void press_at(SelectionState& state, std::size_t offset, int click_count, bool shift);

// Moves the head while dragging; returns whether it moved.
bool drag_to(SelectionState& state, std::size_t offset);

}  // namespace quillery
