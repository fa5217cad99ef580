// The Unicode text rules the server applies to what clients send: lengths
// in scalar values, White_Space trimming, control-character removal and
// full lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery::mcp {

bool is_valid_utf8(std::string_view text);

// Number of Unicode scalar values of a UTF-8 text.
std::size_t scalar_count(std::string_view text);

// The first `count` scalar values of a UTF-8 text.
std::string first_scalars(std::string_view text, std::size_t count);

bool is_white_space(char32_t c);
bool is_control(char32_t c);  // category Cc: U+0000-U+001F, U+007F-U+009F

// The text without White_Space at both ends.
std::string_view trim_white_space(std::string_view text);

// Control characters removed, then cut to its first `limit` scalar values.
std::string clean_text(std::string_view text, std::size_t limit);

// Full Unicode lower case (root locale).
std::string unicode_lower(std::string_view text);

}  // namespace quillery::mcp
