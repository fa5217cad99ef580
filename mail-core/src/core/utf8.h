// UTF-8 for the whole project: the one strict check of well-formedness and
// character-level walking (counting, cutting and stepping by Unicode scalar
// values). In a walk, malformed bytes count as one character each, so every
// input has a well-defined walk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery {

// Well-formed UTF-8 as RFC 3629 defines it: overlong forms, surrogates and
// values above U+10FFFF are refused, as are cut-off sequences.
bool is_valid_utf8(std::string_view text);

enum class Utf8Step { valid, invalid, unfinished };
struct Utf8Sequence {
    Utf8Step step;
    // Bytes of the character, of the maximal invalid prefix (at least 1), or
    // of the valid beginning the end of the text cuts off.
    std::size_t size;
};
// The sequence that starts at byte offset `at` (which must be < text.size()).
Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at);

struct Utf8Char {
    char32_t value;    // U+FFFD for a malformed byte
    std::size_t size;  // bytes taken, at least 1
};

// The character that starts at byte offset `at` (which must be < text.size()).
Utf8Char utf8_char_at(std::string_view text, std::size_t at);
// The character that ends right before byte offset `end` (which must be > 0).
Utf8Char utf8_char_before(std::string_view text, std::size_t end);

void append_utf8(std::string& out, char32_t value);

std::size_t utf8_char_count(std::string_view text);
// The text with every malformed byte replaced by U+FFFD (the text itself
// when it is well-formed).
std::string utf8_well_formed(std::string_view text);

// The first / last `count` characters (the whole text when shorter).
std::string_view utf8_first_chars(std::string_view text, std::size_t count);
std::string_view utf8_last_chars(std::string_view text, std::size_t count);
// The text cut at the largest character boundary not beyond `limit` bytes.
std::string_view utf8_cut_to_bytes(std::string_view text, std::size_t limit);

}  // namespace quillery
