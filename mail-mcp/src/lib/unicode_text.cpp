#include "lib/unicode_text.h"

#include "text/utf8.h"

namespace quillery::mcp {
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t minimum;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2, minimum = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3, minimum = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4, minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > n) return false;
        char32_t c = b0 & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}




bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }


std::string clean_text(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t pos = 0; pos < text.size() && kept < limit;) {
        Utf8Char c = utf8_char_at(text, pos);
        pos += c.size;
        if (is_control(c.value)) continue;
        append_utf8(out, c.value);
        ++kept;
    }
    return out;
}


}  // namespace quillery::mcp
