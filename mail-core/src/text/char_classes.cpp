/*
 * Answers character questions through ICU properties, and trims and lower-cases UTF-8 text.
 * Trimming decodes one character at a time from each end, while lower_case calls ICU just for text
 * with a non-ASCII byte.
 */
#include "text/char_classes.h"

#include "text/utf8.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

namespace quillery {

bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
    // The mask has a single bit set, for the character's general category, so ½ and Roman numeral
    // signs count as well as digits.
    auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        auto ch = utf8_char_at(text, start);
        if (!is_white_space(ch.value)) {
            break;
        }
        start += ch.size;
    }
    std::size_t end = text.size();
    // Stopping at start leaves an empty view for blank text. The result points into the caller's
    // text.
    while (end > start) {
        auto ch = utf8_char_before(text, end);
        if (!is_white_space(ch.value)) {
            break;
        }
        end -= ch.size;
    }
    return text.substr(start, end - start);
}

std::string lower_case(std::string_view text) {
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    std::string out;
    if (ascii) {
        out.assign(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    auto wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the mapping independent of the system language, so "I" becomes a
    // dotted "i" under Turkish settings too.
    wide.toLower(icu::Locale::getRoot());
    wide.toUTF8String(out);
    return out;
}

}  // namespace quillery
