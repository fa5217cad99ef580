// Lists of a mail: one entry per li, markers by nesting depth or numbering
// type, start and per-item values read with saturation.
#pragma once

#include "mail_html/block_boxes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillery {

void build_list(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                ParentPlacement parent, const TextStyle& own, BlockBuilder& builder, std::uint32_t depth);

// The marker of an ordered item for a numbering type ("1", "a", "A", "i", "I"), with its ".".
std::string ordered_marker(std::string_view type, std::int64_t number);

}  // namespace quillery
