// Byte offsets into UTF-8 text on character (code point) boundaries, and the
// UTF-16 indices that Qt's text layout answers in. Malformed bytes count as
// one character each, as in the character walk of text/utf8.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillery {

// The nearest character boundary at or before `at` (clamped to the length).
std::size_t floor_char_boundary(std::string_view text, std::size_t at);

// The start of the character that ends at `at` (a boundary above 0).
std::size_t previous_char_start(std::string_view text, std::size_t at);

// The UTF-16 length of text[0, at).
int utf16_length(std::string_view text, std::size_t at);

// The UTF-16 indices of byte offsets asked for in increasing order, each
// counted on from the one before: linear in the text for all of them.
class Utf16Counter {
public:
    explicit Utf16Counter(std::string_view text) : text_(text) {}
    // `at` is no smaller than the offset asked for before.
    int length_to(std::size_t at);

private:
    std::string_view text_;
    std::size_t counted_ = 0;
    int units_ = 0;
};

// The byte offset of UTF-16 index `index`; an index inside a surrogate pair
// falls back to the pair's start, one past the text gives its length.
std::size_t utf8_offset_of_utf16(std::string_view text, int index);

// As above, but an index inside a surrogate pair moves on to the pair's end.
std::size_t utf8_offset_after_utf16(std::string_view text, int index);

}  // namespace quillery
