// A sent message as its recipient reads it: the subject and the two bodies
// read back with the project's own parser, and the HTML body as the lines
// the program's renderer lays it out in (list items after their markers).
#pragma once

#include "mail_html/parse_mail_html.h"
#include "mime/message_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quillery::test {

inline void add_shown_lines(const std::vector<Block>& blocks, std::vector<std::string>& lines) {
    for (const Block& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block.kind)) {
            std::string text;
            for (const InlineItem& item : paragraph->items)
                if (const auto* run = std::get_if<StyledText>(&item)) text += *run->text;
            // The renderer stands a line of its own in for an empty one.
            if (text == " ") text.clear();
            for (std::size_t start = 0;;) {
                const std::size_t end = text.find('\n', start);
                lines.push_back(text.substr(start, end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        } else if (const auto* box = std::get_if<std::unique_ptr<BoxBlock>>(&block.kind)) {
            add_shown_lines((*box)->blocks, lines);
        } else if (const auto* list = std::get_if<ListBlock>(&block.kind)) {
            for (const ListItem& item : list->items) {
                std::vector<std::string> item_lines;
                add_shown_lines(item.blocks, item_lines);
                if (item_lines.empty()) item_lines.emplace_back();
                item_lines.front() = item.marker.value_or("") + " " + item_lines.front();
                lines.insert(lines.end(), item_lines.begin(), item_lines.end());
            }
        }
    }
}

// The lines joined by line feeds.
inline std::string shown_text(std::string_view html) {
    std::vector<std::string> lines;
    add_shown_lines(parse_mail_html(html, InlineImages{})->blocks, lines);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// The renderer draws a tab as four spaces.
inline std::string with_tabs_drawn(std::string text) {
    for (std::size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at)) text.replace(at, 1, "    ");
    return text;
}

inline std::string without_carriage_returns(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct RecipientView {
    // Of the header block, in bytes: at most 998 reach a server, at most 78 read well.
    std::size_t longest_header_line = 0;
    std::string subject;
    std::string plain;
    std::string html;
    std::string shown;
};

inline RecipientView recipient_view(std::string_view raw) {
    RecipientView view;
    const std::string_view head = raw.substr(0, raw.find("\r\n\r\n") + 4);
    for (std::size_t start = 0, end = 0; (end = head.find("\r\n", start)) != std::string_view::npos; start = end + 2)
        view.longest_header_line = std::max(view.longest_header_line, end - start);
    view.subject = mime::parse_fetched_headers(head, Folder{}, 1, UtcTime{}, {}).subject;
    auto body = mime::parse_body(raw);
    EXPECT_TRUE(body) << body.error().full();
    if (!body) return view;
    view.plain = without_carriage_returns(body->text.value_or(""));
    view.html = body->html.value_or("");
    view.shown = shown_text(view.html);
    return view;
}

}  // namespace quillery::test
