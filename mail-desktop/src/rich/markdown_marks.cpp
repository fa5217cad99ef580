/*
 * Turns lightly marked-up text into plain text and runs. parse_markdown unifies the newlines and
 * cuts the text into lines; write_line then settles a line's bullet and write_inline its emphasis.
 * Both append to one MarkedWriter, which grows text and runs together, so the run lengths add up
 * to the text's byte length.
 */
#include "rich/markdown_marks.h"

#include "core/unicode.h"
#include "rich/list_marker.h"
#include "text/plain_text.h"
#include "core/utf8.h"

namespace quillery {

namespace {

class MarkedWriter {
public:
    void append(std::string_view piece, bool bold = false, bool italic = false) {
        if (piece.empty()) return;
        result_.text += piece;
        SpanFormat format;
        format.bold = bold;
        format.italic = italic;
        auto& runs = result_.marks.runs;
        // write_inline appends one character at a time, so extending the last run keeps a stretch
        // of equal format in a single run.
        if (!runs.empty() && runs.back().format == format) {
            runs.back().length += piece.size();
        } else {
            runs.push_back(RichSpan{piece.size(), format});
        }
    }

    MarkedText finish() && {
        result_.marks.normalize_marks();
        return std::move(result_);
    }

private:
    MarkedText result_;
};

bool starts_with_strong(std::string_view text) { return text.starts_with("**") || text.starts_with("__"); }

bool contains_strong(std::string_view text) {
    return text.find("**") != std::string_view::npos || text.find("__") != std::string_view::npos;
}

// The emphasis of one line; both flags start off on every line.
void write_inline(MarkedWriter& out, std::string_view rest) {
    bool bold = false;
    bool italic = false;
    std::size_t at = 0;
    while (at < rest.size()) {
        const std::string_view ahead = rest.substr(at);
        // An opening marker counts only when another "**" or "__" follows on the line. The two are
        // not told apart, so "**x__" gives a bold x.
        if (starts_with_strong(ahead) && (bold || contains_strong(ahead.substr(2)))) {
            bold = !bold;
            at += 2;
            continue;
        }
        if (ahead.front() == '*') {
            // An opening star must touch the next character and have another star after it, so "2
            // * 3" keeps its star.
            const bool opens = ahead.size() > 1 && ahead[1] != ' ' &&
                               ahead.find('*', 1) != std::string_view::npos;
            if (italic || opens) {
                italic = !italic;
                at += 1;
                continue;
            }
        }
        const std::size_t size = utf8_char_at(rest, at).size;
        out.append(rest.substr(at, size), bold, italic);
        at += size;
    }
}

void write_line(MarkedWriter& out, std::string_view line) {
    const std::string_view content = unicode::trim_start(line);
    const std::string_view indent = line.substr(0, line.size() - content.size());
    // The blank in each bullet leaves "*x*" and "-5" to write_inline.
    for (const std::string_view bullet : {std::string_view("- "), std::string_view("* "), bullet_marker}) {
        if (content.starts_with(bullet)) {
            out.append(bullet_marker);
            write_inline(out, content.substr(bullet.size()));
            return;
        }
    }
    out.append(indent);
    write_inline(out, content);
}

}  // namespace

MarkedText parse_markdown(std::string_view text) {
    const std::string unified = normalize_newlines(text);
    MarkedWriter out;
    bool first = true;
    for (const std::string_view line : split_at_line_feeds(unified)) {
        if (!first) out.append("\n");
        first = false;
        // Trimming comes first, so a line of just "- " is reduced to "-" and is written as text,
        // not as a bullet.
        write_line(out, unicode::trim_end(line));
    }
    return std::move(out).finish();
}

}  // namespace quillery
