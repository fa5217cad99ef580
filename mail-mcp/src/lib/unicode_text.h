// The text rules the server applies to what clients send that the shared
// Unicode helpers do not cover: control characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery::mcp {

bool is_control(char32_t c);  // category Cc: U+0000-U+001F, U+007F-U+009F

// Control characters removed, then cut to its first `limit` scalar values.
std::string clean_text(std::string_view text, std::size_t limit);

}  // namespace quillery::mcp
