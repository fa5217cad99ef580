/*
 * Case mapping, character classes and trimming for UTF-8 text, with ICU supplying the Unicode
 * data. The trimming functions decode one character at a time through core/utf8.h and return views
 * into the caller's text, which must outlive them. An ill-formed byte decodes as U+FFFD, which is
 * not white space, so trimming stops at it.
 */
#include "core/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>

#include "core/utf8.h"

namespace quillery::unicode {

std::string to_lower(std::string_view text) {
    std::string out;
    // Only a first guess: lower-casing can change the number of bytes, and the sink lets the
    // string grow.
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale: no language-specific rules.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                              nullptr, status);
    // On failure the text comes back unchanged, without whatever part the sink had already
    // received.
    if (U_FAILURE(status)) return std::string(text);
    return out;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

bool is_alphabetic(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)) != 0; }

bool is_numeric(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER: return true;
        default: return false;
    }
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

std::string_view trim_start(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Char c = utf8_char_at(text, at);
        if (!is_white_space(c.value)) break;
        at += c.size;
    }
    return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    // Steps backwards by whole characters, so a multi-byte space such as U+3000 is removed
    // entirely, never cut in the middle.
    while (end > 0) {
        const Utf8Char c = utf8_char_before(text, end);
        if (!is_white_space(c.value)) break;
        end -= c.size;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

// Trimming one side is enough: text made only of white space is used up from the start.
bool is_blank(std::string_view text) { return trim_start(text).empty(); }

}  // namespace quillery::unicode
