// The greeting and closing phrases of sent mail in the languages the
// analysis knows, and how a line is matched against them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

std::span<const std::string_view> greeting_phrases();
std::span<const std::string_view> closing_phrases();

// The longest entry the lower-cased line begins with, followed by the end of
// the line or a character that is not alphabetic ("Ciao," and "Hi5" match,
// "Ciaone" does not).
std::optional<std::string_view> match_known_phrase(std::string_view line, std::span<const std::string_view> phrases);

// Whether the trimmed line opens with a closing phrase; lines over 50
// characters never do.
bool is_closing_line(std::string_view line);

// Index of the closing line among the last `limit` lines, nearest the end.
std::optional<std::size_t> find_closing_line(const std::vector<std::string>& lines, std::size_t limit);

// The text without white space and ",", "!", "." and ":" at both ends.
std::string_view trim_greeting_rest(std::string_view text);

}  // namespace quillery
