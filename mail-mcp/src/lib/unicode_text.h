// The text rules the server applies to what clients send that the shared
// Unicode helpers do not cover: UTF-8 validity and control characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery::mcp {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view text);

bool is_control(char32_t c);  // category Cc: U+0000-U+001F, U+007F-U+009F

// Control characters removed, then cut to its first `limit` scalar values.
std::string clean_text(std::string_view text, std::size_t limit);

}  // namespace quillery::mcp
