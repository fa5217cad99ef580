// Tables of a mail: the grid of shown rows and cells (column spans, no row
// spans), each cell's content and box, spacing and padding from attributes
// and style, one width rule per grid column, and the marks the renderer
// reads (data table, stacking rows, floating).
#pragma once

#include "mail_html/element_walk.h"

#include <optional>

namespace quillery {

inline constexpr std::uint64_t kMaxColumnSpan = 20;
inline constexpr float kMaxCellWidthEstimate = 320;

// An attribute number: trimmed, "px" suffixes removed, finite.
std::optional<float> table_attribute_number(const std::string* attribute);
// colspan: digits with an optional "+", 1 when unreadable or 0, at most 20.
std::uint64_t column_span(const std::string* attribute);

std::unique_ptr<TableBlock> build_table_block(BuildContext& context, NodeId element, const ElementStyle& style,
                                              std::optional<TextAlign> parent_block_align, const TextStyle& own,
                                              std::uint32_t depth);

}  // namespace quillery
