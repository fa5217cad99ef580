/*
 * Cuts a message down to what the code and link scans read, and splits the body into lines. Byte
 * limits are applied before any HTML is converted, which bounds that work, and the character limit
 * afterwards, so that markup does not use it up.
 */
#include "access/access_input.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "text/html_text.h"
#include "text/patterns.h"

namespace quillery {
namespace {

constexpr std::size_t kSubjectLimit = 4096;
constexpr std::size_t kBodyByteLimit = 131072;
constexpr std::size_t kBodyCharLimit = 6000;

// Ends of cells, spans, bold runs, links and headings start a new line, so
// that a code in a table cell stands on a line of its own.
std::string text_of_html(std::string_view html) {
    static const RE2 cell_end("(?i)(</(td|th|span|strong|b|a|h[1-6])>)");
    std::string marked(html);
    // Puts the closing tag back and adds a line feed after it, before the conversion to text.
    RE2::GlobalReplace(&marked, cell_end, "\\1\n");
    return html_to_text(marked);
}

}  // namespace

AccessInput prepare_access_input(std::string_view subject, std::optional<std::string_view> text_body,
                                 std::optional<std::string_view> html_body) {
    AccessInput input;
    input.subject = std::string(utf8_cut_to_bytes(subject, kSubjectLimit));
    std::optional<std::string_view> html;
    if (html_body) {
        html = utf8_cut_to_bytes(*html_body, kBodyByteLimit);
    }
    std::string body;
    std::string_view text =
        text_body ? unicode::trim(utf8_cut_to_bytes(*text_body, kBodyByteLimit)) : std::string_view();
    // A text body wins unless it is missing or blank, and is converted first when it holds HTML
    // itself. Only then does the HTML body supply the text.
    if (!text.empty()) {
        body = looks_like_html(text) ? text_of_html(text) : std::string(text);
    } else if (html) {
        body = text_of_html(*html);
    }
    input.body = std::string(utf8_first_chars(body, kBodyCharLimit));
    // Kept even when the text body was used, because the link scan reads anchors from it.
    if (html) {
        input.html = std::string(*html);
    }
    return input;
}

// The lines are views into the body, which must outlive them. Empty lines in between are kept.
std::vector<std::string_view> access_body_lines(std::string_view body) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(body.substr(start));
            break;
        }
        std::string_view line = body.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace quillery
