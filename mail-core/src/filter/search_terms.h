// Cutting typed filter and search texts into terms, and the full-text query
// texts made from them. Terms only ever reach SQL as bound parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// Pieces between commas and semicolons, trimmed of white space, empty ones
// dropped; case and inner spaces kept.
std::vector<std::string> list_terms(std::string_view field);

// Maximal runs of letters and digits (Unicode Alphabetic or Numeric), in order.
std::vector<std::string> word_terms(std::string_view field);

// A contains-term's words after its first ASCII separator (any ASCII
// character but a letter or digit, which the full-text tokenizer never
// takes into a word), as one quoted prefix phrase: "w1 w2"*. Wherever the
// term occurs in a text, these words begin at a word start of that text, so
// the phrase matches every text that contains the term (and some others).
// None when no word follows a separator.
std::optional<std::string> word_start_phrase(std::string_view term);

// Terms as quoted FTS5 strings ("term"), each followed by `suffix` ("*" for
// a prefix match), joined with `joiner` (" AND " or " OR ").
std::string fts_expression(const std::vector<std::string>& terms, std::string_view suffix,
                           std::string_view joiner);

}  // namespace quillery
