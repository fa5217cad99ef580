// Unicode text operations on UTF-8 strings, through ICU. Never use the C
// library's byte-wise case functions on user text.
#pragma once

#include <string>
#include <string_view>

namespace quillery::unicode {

// Full Unicode lower-case mapping of every character (root locale), so that
// for example "İ" becomes "i̇" and "ẞ" becomes "ß". Ill-formed bytes are kept.
std::string to_lower(std::string_view text);

// The White_Space property.
bool is_white_space(char32_t c);
// The Alphabetic property.
bool is_alphabetic(char32_t c);
// The number categories: Nd, Nl and No (digits, letter numbers such as Roman
// numerals, other numbers such as superscripts and vulgar fractions).
bool is_numeric(char32_t c);
bool is_alphanumeric(char32_t c);

// The text without leading and/or trailing White_Space characters.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
// Empty after trimming.
bool is_blank(std::string_view text);

}  // namespace quillery::unicode
