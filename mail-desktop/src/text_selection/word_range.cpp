/*
 * Finds the word or punctuation run around an offset by choosing a reference character and
 * extending both ways while characters have its class. White space stops the extension on either
 * side. Offsets are turned into byte positions in the block and back again, so the range never
 * leaves that block.
 */
#include "text_selection/selection_state.h"
#include "core/utf8.h"
#include "input/utf8_offsets.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace quillery {

namespace {

enum class CharClass { Word, Punctuation };

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool is_numeric(char32_t c) {
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// White space falls in with punctuation; it only ends the extension.
CharClass class_of(char32_t c) {
    // The underscore and digits count as word characters, so "foo_1" is taken as one word.
    if (c == U'_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || is_numeric(c))
        return CharClass::Word;
    return CharClass::Punctuation;
}

bool extends(char32_t c, CharClass reference) { return !is_white_space(c) && class_of(c) == reference; }

}  // namespace

OffsetRange word_range_at(const SelectionState& state, std::size_t offset) {
    const SelectionBlock* block = block_at(state, offset);
    if (!block) return {offset, offset};
    const std::string_view text = *block->text;
    const std::size_t index = floor_char_boundary(text, std::min(offset - block->start, text.size()));
    // At the end of the text no character follows, so the last one decides the class and the last
    // word is still found.
    const std::size_t reference_at = index == text.size() ? previous_char_start(text, index) : index;
    if (reference_at >= text.size()) return {offset, offset};  // an empty block
    const CharClass reference = class_of(utf8_char_at(text, reference_at).value);

    std::size_t start = index;
    // In "ab, cd" at index 3, the blank classes as punctuation: going back takes the comma and
    // stops at "b", going forward stops at once, giving [2, 3). In "ab cd" at index 2 neither side
    // extends and the range is empty.
    while (start > 0) {
        const std::size_t before = previous_char_start(text, start);
        if (!extends(utf8_char_at(text, before).value, reference)) break;
        start = before;
    }
    std::size_t end = index;
    while (end < text.size()) {
        const Utf8Char c = utf8_char_at(text, end);
        if (!extends(c.value, reference)) break;
        end += c.size;
    }
    return {block->start + start, block->start + end};
}

}  // namespace quillery
