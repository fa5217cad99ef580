/*
 * Writes a rich text as plain text, adding a link's address in angle brackets where the words it
 * covers do not show it. rich_plain_text gathers neighbouring runs by link and asks
 * link_text_shows, which compares text and address reduced to their letters and digits.
 */
#include "rich/rich_plain_export.h"

#include <array>

#include "core/ascii.h"
#include "core/unicode.h"

namespace quillery {

namespace {

// Letters and digits lower-cased; every byte of a non-ASCII character kept.
std::string letters_and_digits(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool ascii_alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (ascii_alnum || byte >= 0x80) out.push_back(ascii::to_lower(c));
    }
    return out;
}

}  // namespace

std::string_view without_link_scheme(std::string_view link) {
    constexpr std::array<std::string_view, 4> schemes = {"https://", "http://", "mailto:", "tel:"};
    for (const std::string_view scheme : schemes)
        if (ascii::istarts_with(link, scheme)) return link.substr(scheme.size());
    return link;
}

bool link_text_shows(std::string_view text, std::string_view link) {
    const std::string shown = letters_and_digits(without_link_scheme(unicode::trim(text)));
    return !shown.empty() && shown == letters_and_digits(without_link_scheme(link));
}

std::string rich_plain_text(std::string_view text, const RichText& marks) {
    if (!marks_fit(marks, text)) return std::string(text);
    std::string out;
    std::size_t at = 0;
    // Only the inner loop moves `i`. It takes at least the run it starts on, whose link is the one
    // compared with, so the outer loop always advances.
    for (std::size_t i = 0; i < marks.runs.size();) {
        const std::optional<std::string>& link = marks.runs[i].format.link;
        std::size_t length = 0;
        for (; i < marks.runs.size() && marks.runs[i].format.link == link; ++i)
            length += static_cast<std::size_t>(marks.runs[i].length);
        const std::string_view piece = text.substr(at, length);
        out += piece;
        if (link && !link_text_shows(piece, *link)) out += " <" + *link + ">";
        at += length;
    }
    return out;
}

}  // namespace quillery
