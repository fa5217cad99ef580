/*
 * Turns plain text into previews, HTML, LIKE patterns, lines and word counts. The functions are
 * stateless; snippet builds on split_at_line_feeds, and text_to_html on escape_html and
 * normalize_newlines.
 */
#include "text/plain_text.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "text/html_text.h"

namespace quillery {

std::string snippet(std::string_view body, std::size_t max_chars) {
    // Declared outside the branch because text, and the line views cut from it, point into it
    // until the loop ends.
    std::string converted;
    std::string_view text = body;
    if (looks_like_html(body)) {
        converted = html_to_text(body);
        text = converted;
    }
    std::string joined;
    for (std::string_view line : split_at_line_feeds(text)) {
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = unicode::trim(line);
        // Tested after trimming, so indented quotes are dropped too: "Hi\n > old\n there" gives
        // "Hi there".
        if (!line.empty() && !line.starts_with('>')) {
            if (!joined.empty()) {
                joined.push_back(' ');
            }
            joined.append(line);
        }
    }
    return std::string(utf8_first_chars(joined, max_chars));
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Going byte by byte suits UTF-8, as the bytes of a multi-byte character are all 0x80 or
        // above and match no case.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string text_to_html(std::string_view text) {
    // Escaping comes before the <br> tags are added, or they would be escaped too: "a<b\r\nc"
    // gives "<div>a&lt;b<br>c</div>".
    std::string lines = normalize_newlines(escape_html(text));
    std::string out = "<div>";
    for (char c : lines) {
        if (c == '\n') {
            out += "<br>";
        } else {
            out.push_back(c);
        }
    }
    out += "</div>";
    return out;
}

std::string escape_like(std::string_view text) {
    // The outer percent signs stay unescaped as wildcards: "50%" becomes "%50\%%".
    std::string out = "%";
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('%');
    return out;
}

std::string normalize_newlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// The pieces are views, valid as long as the caller's text. Empty text gives one empty piece, and
// "a\n" gives "a" and an empty one.
std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::size_t word_count(std::string_view text) {
    std::size_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        auto ch = utf8_char_at(text, i);
        bool blank = unicode::is_white_space(ch.value);
        // Counts a word at its first character, so "a  b" gives 2 however long the gap.
        if (!blank && !in_word) {
            ++words;
        }
        in_word = !blank;
        i += ch.size;
    }
    return words;
}

}  // namespace quillery
