#include "text_selection/utf8_offsets.h"

#include <algorithm>

namespace quillery {

namespace {

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

constexpr char32_t kReplacement = U'\uFFFD';

int utf16_units(char32_t code) { return code >= 0x10000 ? 2 : 1; }

}  // namespace

DecodedChar decode_char_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    // The well-formed sequences of Unicode's table 3-7; a broken one yields
    // U+FFFD for its longest valid start, as Qt decodes it.
    std::size_t trailing = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1};
    }
    for (std::size_t i = 1; i <= trailing; ++i) {
        if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high) return {kReplacement, i};
        code = (code << 6) | (byte(at + i) & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {code, trailing + 1};
}

std::size_t floor_char_boundary(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    // A UTF-8 character has at most three continuation bytes; stray ones in
    // broken text count as characters of their own beyond that.
    for (int step = 0; step < 3 && at > 0 && at < text.size() && is_continuation_byte(text[at]); ++step) --at;
    return at;
}

std::size_t previous_char_start(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    std::size_t start = floor_char_boundary(text, at - 1);
    // A broken sequence may decode shorter than it looks: take the last
    // character that really ends at `at`.
    while (start + decode_char_at(text, start).size < at) start += decode_char_at(text, start).size;
    return start;
}

int utf16_length(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    int units = 0;
    for (std::size_t i = 0; i < at;) {
        const DecodedChar c = decode_char_at(text, i);
        units += utf16_units(c.code);
        i += c.size;
    }
    return units;
}

std::size_t utf8_offset_of_utf16(std::string_view text, int index) {
    int units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const DecodedChar c = decode_char_at(text, i);
        if (units + utf16_units(c.code) > index) break;
        units += utf16_units(c.code);
        i += c.size;
    }
    return i;
}

}  // namespace quillery
