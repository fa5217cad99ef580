// Cutting typed filter and search texts into terms, and the full-text query
// texts made from them. Terms only ever reach SQL as bound parameters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// Pieces between commas and semicolons, trimmed of white space, empty ones
// dropped; case and inner spaces kept.
std::vector<std::string> list_terms(std::string_view field);

// Maximal runs of letters and digits (Unicode Alphabetic or Numeric), in order.
std::vector<std::string> word_terms(std::string_view field);

// Terms as quoted FTS5 strings ("term"), each followed by `suffix` ("*" for
// a prefix match), joined with `joiner` (" AND " or " OR ").
std::string fts_expression(const std::vector<std::string>& terms, std::string_view suffix,
                           std::string_view joiner);

}  // namespace quillery
