/*
 * Maps between window points, offsets in the running space and bytes within a block, and changes
 * the selection on that basis. A pointer event goes through the hit test to an offset, which a
 * press or drag stores as anchor or head. Reading the selected text goes the other way, cutting
 * each block's share out of the ordered pair. The searches rely on blocks being sorted by start.
 */
#include "text_selection/selection_state.h"

#include "input/utf8_offsets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillery {

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";

std::size_t clamped_local(std::size_t offset, std::size_t block_start, std::size_t length) {
    // The comparison comes first because the offsets are unsigned and the subtraction would wrap.
    // For a block at 10 with length 5, offset 8 gives 0, 12 gives 2 and 20 gives 5.
    if (offset <= block_start) return 0;
    return std::min(offset - block_start, length);
}

void append_with_plain_spaces(std::string& out, std::string_view piece) {
    for (std::size_t at = 0;;) {
        const std::size_t found = piece.find(kNoBreakSpace, at);
        out.append(piece.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
        if (found == std::string_view::npos) return;
        out += ' ';
        // Steps over the whole encoded character, which takes more than one byte in UTF-8.
        at = found + kNoBreakSpace.size();
    }
}

// The character index the block's layout gives for a window point, as a
// byte offset in the running offset space.
std::size_t offset_in_block(const SelectionBlock& block, QPointF point) {
    const QRectF& bounds = block.layout->bounds;
    // Stays half a pixel inside the right edge, so a point beyond it still falls within the block.
    // The maximum keeps the upper limit from dropping below the left edge in a very narrow block,
    // which the clamp requires.
    const double right = std::max(bounds.left(), bounds.right() - 0.5);
    const double x = std::clamp(point.x(), bounds.left(), right);
    const int index = block.layout->shaped->index_for_position(QPointF(x - bounds.left(), point.y() - bounds.top()));
    // The layout counts in UTF-16 units while the selection counts in bytes, hence the conversion
    // before the block's start is added.
    return block.start + std::min(utf8_offset_of_utf16(*block.text, index), block.length());
}

}  // namespace

OffsetRange local_selection(std::string_view text, std::size_t block_start, OffsetRange selection) {
    // Both ends round down to a character start: a selection beginning inside a character takes it
    // whole, and one ending inside a character leaves it out.
    const std::size_t i = floor_char_boundary(text, clamped_local(selection.start, block_start, text.size()));
    const std::size_t k = floor_char_boundary(text, clamped_local(selection.end, block_start, text.size()));
    if (i >= k) return {i, i};
    return {i, k};
}

const SelectionBlock* block_at(const SelectionState& state, std::size_t offset) {
    // Searches from the back, so the first match is the block with the greatest start not past the
    // offset. An offset before the first block, or beyond the end of the one found, gives null.
    const auto after = std::find_if(state.blocks.rbegin(), state.blocks.rend(),
                                    [offset](const SelectionBlock& b) { return b.start <= offset; });
    if (after == state.blocks.rend() || offset > after->end()) return nullptr;
    return &*after;
}

std::string selected_text(const SelectionState& state) {
    const OffsetRange selection = state.selection();
    if (selection.empty()) return {};
    std::string out;
    bool first = true;
    for (const SelectionBlock& block : state.blocks) {
        if (block.start >= selection.end || block.end() < selection.start) continue;
        const OffsetRange local = local_selection(*block.text, block.start, selection);
        // Skipping comes before the separator is written, so a block that the selection merely
        // touches adds neither text nor a stray line feed.
        if (local.empty()) continue;
        // The flag belongs to the block about to be added, and the first one that contributes text
        // gets no separator.
        if (!first) out += block.starts_new_line ? '\n' : ' ';
        first = false;
        append_with_plain_spaces(out, std::string_view(*block.text).substr(local.start, local.end - local.start));
    }
    return out;
}

std::size_t hit_test(const SelectionState& state, QPointF point) {
    const SelectionBlock* nearest = nullptr;
    double nearest_distance = std::numeric_limits<double>::infinity();
    std::size_t end_above = 0;
    for (const SelectionBlock& block : state.blocks) {
        if (!block.layout || !block.layout->shaped) continue;
        const QRectF& bounds = block.layout->bounds;
        // The top edge counts and the bottom does not, so of two blocks stacked edge to edge only
        // one matches a point on their border.
        if (bounds.top() <= point.y() && point.y() < bounds.bottom()) {
            // Zero when the point is horizontally inside the block, otherwise the distance to the
            // nearer side. On a tie the earlier block wins, as the comparison is strict.
            const double distance = std::max({point.x() - bounds.right(), bounds.left() - point.x(), 0.0});
            if (distance < nearest_distance) {
                nearest = &block;
                nearest_distance = distance;
            }
        } else if (bounds.bottom() <= point.y()) {
            // Used when no block lies at the point's height: a point between or below blocks maps
            // to the furthest end above it, and a point above them all maps to 0.
            end_above = std::max(end_above, block.end());
        }
    }
    return nearest ? offset_in_block(*nearest, point) : end_above;
}

void select_all(SelectionState& state) {
    state.anchor = 0;
    state.head = state.blocks.empty() ? 0 : state.blocks.back().end();
}

void press_at(SelectionState& state, std::size_t offset, int click_count, bool shift) {
    if (click_count == 2) {
        const OffsetRange word = word_range_at(state, offset);
        state.anchor = word.start;
        state.head = word.end;
    } else if (click_count >= 3) {
        const SelectionBlock* block = block_at(state, offset);
        state.anchor = block ? block->start : offset;
        state.head = block ? block->end() : offset;
    } else if (shift) {
        // With nothing selected the anchor moves along, so the result is a caret; otherwise the
        // anchor stays and only the head follows.
        if (!state.has_selection()) state.anchor = offset;
        state.head = offset;
    } else {
        state.anchor = state.head = offset;
    }
    // Set last and for every press, so a double or triple click also clears a flag left from the
    // first click.
    state.dragging = click_count < 2;
}

bool drag_to(SelectionState& state, std::size_t offset) {
    if (!state.dragging || state.head == offset) return false;
    state.head = offset;
    return true;
}

}  // namespace quillery
