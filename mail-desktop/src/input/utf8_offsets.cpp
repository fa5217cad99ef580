/*
 * Walks UTF-8 text to turn byte offsets into UTF-16 indices and back, and looks backwards for the
 * nearest character start. Both index-to-offset functions share one walk and differ only in
 * rounding, while `Utf16Counter` remembers how far it has counted so that growing offsets need no
 * recount.
 */
#include "input/utf8_offsets.h"

#include "core/utf8.h"

#include <algorithm>

namespace quillery {

namespace {

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

int utf16_units(char32_t code) { return code >= 0x10000 ? 2 : 1; }

// For "a" followed by a four-byte emoji, index 2 lies inside the pair: rounding down stops at byte
// 1, rounding up goes on to byte 5.
std::size_t utf8_offset_at_utf16(std::string_view text, int index, bool round_up) {
    int units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Char c = utf8_char_at(text, i);
        // Rounding up takes a character once any of its units lies before `index`.
        if ((round_up ? units + 1 : units + utf16_units(c.value)) > index) break;
        units += utf16_units(c.value);
        i += c.size;
    }
    return i;
}

}  // namespace

std::size_t floor_char_boundary(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == text.size()) return at;
    // The character covering `at` starts at most three bytes before it.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const std::size_t start = at - back;
        if (is_continuation_byte(text[start])) continue;
        // A character that ends exactly at `at` leaves it a boundary. With "é" and `at` 1, size 2
        // exceeds 1, giving 0.
        return utf8_char_at(text, start).size > back ? start : at;
    }
    return at;
}

std::size_t previous_char_start(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    return at - utf8_char_before(text, at).size;
}

int utf16_length(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    int units = 0;
    for (std::size_t i = 0; i < at;) {
        const Utf8Char c = utf8_char_at(text, i);
        units += utf16_units(c.value);
        i += c.size;
    }
    return units;
}

int Utf16Counter::length_to(std::size_t at) {
    // The lower bound keeps the subtraction below from wrapping when a smaller offset comes in.
    at = std::clamp(at, counted_, text_.size());
    units_ += utf16_length(text_.substr(counted_), at - counted_);
    counted_ = at;
    return units_;
}

std::size_t utf8_offset_of_utf16(std::string_view text, int index) { return utf8_offset_at_utf16(text, index, false); }

std::size_t utf8_offset_after_utf16(std::string_view text, int index) { return utf8_offset_at_utf16(text, index, true); }

}  // namespace quillery
