/*
 * Brings text into one plain form and looks for keywords in it. Only the text is normalized, not
 * the keywords, so callers must pass lists that are already in lower case and free of accents.
 */
#include "access/keyword_match.h"

#include "core/unicode.h"
#include "core/utf8.h"

namespace quillery {
namespace {

// Lists lower-case letters only, since lower-casing comes first. Each character becomes exactly
// one, so "ß" turns into a single "s" and "straße" into "strase".
char32_t fold_accent(char32_t c) {
    switch (c) {
        case U'\u00DF': return U's';
        case U'\u2019': return U'\'';
        case U'\u00E0': case U'\u00E1': case U'\u00E2': case U'\u00E3': case U'\u00E4': case U'\u00E5':
            return U'a';
        case U'\u00E7': return U'c';
        case U'\u00E8': case U'\u00E9': case U'\u00EA': case U'\u00EB': return U'e';
        case U'\u00EC': case U'\u00ED': case U'\u00EE': case U'\u00EF': return U'i';
        case U'\u00F1': return U'n';
        case U'\u00F2': case U'\u00F3': case U'\u00F4': case U'\u00F5': case U'\u00F6': return U'o';
        case U'\u00F9': case U'\u00FA': case U'\u00FB': case U'\u00FC': return U'u';
        default: return c;
    }
}

// Counts bytes, which for ASCII equal characters. Keywords in other scripts are never short here,
// so they need no word boundaries.
bool is_short_ascii(std::string_view keyword) {
    if (keyword.size() > 4) {
        return false;
    }
    for (char c : keyword) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool alphanumeric_before(std::string_view text, std::size_t at) {
    return at > 0 && unicode::is_alphanumeric(utf8_char_before(text, at).value);
}

bool alphanumeric_at(std::string_view text, std::size_t at) {
    return at < text.size() && unicode::is_alphanumeric(utf8_char_at(text, at).value);
}

bool occurs_as_word(std::string_view text, std::string_view keyword) {
    const bool check_before = keyword != "code";
    // A failed place does not end the search: in "pinned pin" the keyword "pin" fails at 0, where
    // "n" follows, and is found at 7.
    for (std::size_t at = text.find(keyword); at != std::string_view::npos;
         at = text.find(keyword, at + 1)) {
        if ((!check_before || !alphanumeric_before(text, at)) &&
            !alphanumeric_at(text, at + keyword.size())) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string normalize_for_match(std::string_view text) {
    const std::string lower = unicode::to_lower(text);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        auto ch = utf8_char_at(lower, i);
        char32_t folded = fold_accent(ch.value);
        // Unchanged characters are copied as their original bytes; only folded ones are encoded
        // anew.
        if (folded == ch.value) {
            out.append(lower, i, ch.size);
        } else {
            append_utf8(out, folded);
        }
        i += ch.size;
    }
    return out;
}

bool contains_keyword(std::string_view normalized, std::span<const std::string_view> keywords) {
    for (auto keyword : keywords) {
        if (is_short_ascii(keyword) ? occurs_as_word(normalized, keyword)
                                    : normalized.find(keyword) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace quillery
