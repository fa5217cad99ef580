/*
 * Replaces pattern matches by copying the text between them into a new string, with a byte offset
 * that moves past each match.
 */
#include "text/patterns.h"

namespace quillery {

std::string replace_all(const RE2& pattern, std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    re2::StringPiece match;
    const re2::StringPiece input(text.data(), text.size());
    // Equality is allowed so that a pattern can match empty at the very end: "x*" replaced by "-"
    // in "ab" gives "-a-b-".
    while (pos <= text.size() &&
           pattern.Match(input, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
        auto start = static_cast<std::size_t>(match.data() - text.data());
        out.append(text.substr(pos, start - pos));
        out.append(replacement);
        pos = start + match.size();
        if (match.empty()) {
            // An empty match must not stall the scan: copy one byte and go on.
            if (pos < text.size()) {
                out.push_back(text[pos]);
            }
            ++pos;
        }
    }
    // An empty match at the end leaves pos one past the size, where substr would throw.
    if (pos < text.size()) {
        out.append(text.substr(pos));
    }
    return out;
}

}  // namespace quillery
