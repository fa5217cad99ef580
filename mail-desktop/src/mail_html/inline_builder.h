// The inline content of the paragraph being built: text with HTML's
// white-space rules, text transforms and invisible characters removed,
// styles recorded as runs, and how many bytes were written at each size.
#pragma once

#include "mail_html/element_style.h"
#include "mail_html/mail_document.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

struct InlineBuilder {
    std::vector<InlineItem> items;
    std::string text;
    std::vector<TextRun> runs;
    std::vector<std::pair<float, std::uint64_t>> size_tally;
    bool pending_space = true;
    bool saw_line_break = false;
};

void push_text(InlineBuilder& builder, std::string_view text, const RunStyle& style, float font_size,
               bool preserve_white_space, TextTransform transform);
void push_line_break(InlineBuilder& builder, const RunStyle& style);
// Ends the pending text and appends an image or inline box.
void push_inline_item(InlineBuilder& builder, InlineItem item);
void append_run(InlineBuilder& builder, std::uint64_t length, const RunStyle& style);
std::optional<StyledText> take_styled_text(InlineBuilder& builder, bool at_paragraph_end);

}  // namespace quillery
