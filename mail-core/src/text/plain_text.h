// Small conversions of plain text: previews, escaping, line ends, words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// One-line preview of a body of at most `max_chars` characters: HTML bodies
// are converted first; empty and quoted (">") lines are left out.
std::string snippet(std::string_view body, std::size_t max_chars);

// "&", "<", ">", the double quote and "'" as character references.
std::string escape_html(std::string_view text);

// Escaped text with line breaks as <br>, inside one div element.
std::string text_to_html(std::string_view text);

// A LIKE pattern matching any value that contains the text, for ESCAPE '\'.
std::string escape_like(std::string_view text);

// Every CR LF pair as a single LF; lone CR and LF stay.
std::string normalize_newlines(std::string_view text);

// The text split at every LF; n line feeds give n + 1 pieces.
std::vector<std::string_view> split_at_line_feeds(std::string_view text);

// Number of maximal runs of characters that are not Unicode white space.
std::size_t word_count(std::string_view text);

}  // namespace quillery
