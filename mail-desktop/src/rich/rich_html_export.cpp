#include "rich/rich_html_export.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"
#include "rich/link_normalize.h"
#include "rich/list_marker.h"
#include "text/plain_text.h"
#include "core/utf8.h"

namespace quillery {

namespace {

constexpr std::string_view list_style = "margin:0;padding-left:24px";
// Longer than a scheme with nothing after it.
constexpr std::size_t min_bare_link_bytes = 9;

enum class OpenList { None, Bullets, Numbers };

std::string anchor_open(std::string_view link) { return "<a href=\"" + escape_html(link) + "\">"; }

// Where a bare address ends: at white space, a double quote, "<", ">" or the
// end of the text.
std::size_t bare_address_end(std::string_view text, std::size_t from) {
    std::size_t at = from;
    while (at < text.size()) {
        const Utf8Char c = utf8_char_at(text, at);
        if (c.value == '"' || c.value == '<' || c.value == '>' || unicode::is_white_space(c.value)) break;
        at += c.size;
    }
    return at;
}

bool is_trailing_punctuation(char c) {
    constexpr std::string_view punctuation = ".,:;)]'?!";
    return punctuation.find(c) != std::string_view::npos;
}

// Escaped text in which every bare "http://" or "https://" address is a link.
std::string linked_text(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t at = std::min(text.find("https://"), text.find("http://"));
        if (at == std::string_view::npos) {
            out += escape_html(text);
            break;
        }
        out += escape_html(text.substr(0, at));
        std::string_view candidate = text.substr(at, bare_address_end(text, at) - at);
        while (!candidate.empty() && is_trailing_punctuation(candidate.back())) candidate.remove_suffix(1);
        const auto link = candidate.size() >= min_bare_link_bytes ? normalize_link(candidate) : std::nullopt;
        if (link) {
            out += anchor_open(*link) + escape_html(candidate) + "</a>";
        } else {
            out += escape_html(candidate);
        }
        text.remove_prefix(at + candidate.size());
    }
    return out;
}

std::string run_html(std::string_view text, const SpanFormat& format) {
    std::string opening;
    std::string closing;
    if (format.link) {
        if (const auto link = normalize_link(*format.link)) {
            opening = anchor_open(*link);
            closing = "</a>";
        }
    }
    constexpr std::array<std::pair<MarkKind, std::string_view>, 4> tags = {{
        {MarkKind::Bold, "b"}, {MarkKind::Italic, "i"}, {MarkKind::Underline, "u"}, {MarkKind::Strike, "s"}}};
    for (const auto& [kind, tag] : tags) {
        if (!format.flag(kind)) continue;
        opening += "<" + std::string(tag) + ">";
        closing = "</" + std::string(tag) + ">" + closing;
    }
    // A run with a link, even a refused one, never gets links of its own.
    const std::string body = format.link ? escape_html(text) : linked_text(text);
    return opening + body + closing;
}

std::string_view list_tag(OpenList list) { return list == OpenList::Bullets ? "ul" : "ol"; }

// A numbered list starts at the number its first item shows.
std::string list_open_tag(OpenList list, unsigned first_number) {
    std::string tag = "<" + std::string(list_tag(list));
    if (list == OpenList::Numbers && first_number != 1) tag += " start=\"" + std::to_string(first_number) + "\"";
    return tag + " style=\"" + std::string(list_style) + "\">";
}

// The runs of successive ranges of one text in a single pass over its runs,
// so that the export stays linear in lines plus runs.
class RunCursor {
public:
    explicit RunCursor(const RichText& marks) : runs_(marks.runs) {}

    // As `marks_in_range`; `start` must not lie before the previous range's end.
    RichText take(std::uint64_t start, std::uint64_t end) {
        while (index_ < runs_.size() && run_start_ + runs_[index_].length <= start) {
            run_start_ += runs_[index_].length;
            ++index_;
        }
        RichText slice;
        std::uint64_t from = run_start_;
        for (std::size_t i = index_; i < runs_.size() && from < end; ++i) {
            const std::uint64_t to = from + runs_[i].length;
            const std::uint64_t low = std::max(from, start);
            const std::uint64_t high = std::min(to, end);
            if (low < high) slice.runs.push_back(RichSpan{high - low, runs_[i].format});
            from = to;
        }
        slice.normalize_marks();
        return slice;
    }

private:
    const std::vector<RichSpan>& runs_;
    std::size_t index_ = 0;
    std::uint64_t run_start_ = 0;
};

}  // namespace

std::string rich_line_html(std::string_view line, const RichText& marks) {
    std::string out;
    std::size_t at = 0;
    for (const RichSpan& run : marks.runs) {
        const std::string_view piece = line.substr(std::min(at, line.size()), static_cast<std::size_t>(run.length));
        out += run_html(piece, run.format);
        at += static_cast<std::size_t>(run.length);
    }
    return out;
}

std::string rich_html(std::string_view text, const RichText& marks) {
    const RichText plain = RichText::plain(text.size());
    RunCursor cursor(marks_fit(marks, text) ? marks : plain);
    std::string out = "<div>";
    OpenList open = OpenList::None;
    auto close_list = [&] {
        if (open != OpenList::None) out += "</" + std::string(list_tag(open)) + ">";
        open = OpenList::None;
    };
    bool no_break = true;
    bool after_empty_line = false;
    // The number a numbered item shows without a value of its own.
    unsigned counted = 1;
    std::size_t line_start = 0;
    for (const std::string_view line : split_at_line_feeds(text)) {
        const std::size_t line_end = line_start + line.size();
        if (const auto marker = list_marker(line)) {
            const OpenList kind = marker->kind == ListKind::Bullet ? OpenList::Bullets : OpenList::Numbers;
            if (open != OpenList::None && open != kind) {
                close_list();
                no_break = true;
            }
            if (open == OpenList::None) {
                // A list ends the line before it: an empty line there shows
                // only with a break of its own.
                if (after_empty_line) out += "<br>";
                open = kind;
                counted = kind == OpenList::Numbers ? marker->number : 1;
                out += list_open_tag(kind, counted);
            }
            out += kind == OpenList::Numbers && marker->number != counted
                       ? "<li value=\"" + std::to_string(marker->number) + "\">"
                       : std::string("<li>");
            counted = marker->number + 1;
            const std::size_t item_start = line_start + marker->length;
            out += rich_line_html(line.substr(marker->length), cursor.take(item_start, line_end)) + "</li>";
            after_empty_line = false;
        } else {
            if (open != OpenList::None) {
                close_list();
                no_break = true;
            }
            if (!no_break) out += "<br>";
            out += rich_line_html(line, cursor.take(line_start, line_end));
            no_break = false;
            after_empty_line = line.empty();
        }
        line_start = line_end + 1;
    }
    close_list();
    out += "</div>";
    return out;
}

}  // namespace quillery
