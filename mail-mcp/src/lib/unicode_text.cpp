/*
 * Removes control characters from text and caps its length, one decoded character at a time.
 */
#include "lib/unicode_text.h"

#include "core/utf8.h"

namespace quillery::mcp {
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string clean_text(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t pos = 0; pos < text.size() && kept < limit;) {
        Utf8Char c = utf8_char_at(text, pos);
        pos += c.size;
        // Skipped characters do not use up the limit: "Cl\taude\n" with limit 6 still gives
        // "Claude".
        if (is_control(c.value)) continue;
        append_utf8(out, c.value);
        ++kept;
    }
    return out;
}

}  // namespace quillery::mcp
