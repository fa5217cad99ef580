// The two-line text block of the page's rows: a title over a smaller line,
// taking the row's free width.
#pragma once

#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"

#include <QString>

namespace quillery {

// The title over a line built by the caller; `one_line` keeps the title on
// one line, cut with an ellipsis.
inline qui::Div title_over(QString title, qui::AnyElement line, bool one_line) {
    auto title_text = qui::text(std::move(title)).font_weight(480).text_color(current_theme().text);
    if (one_line) std::move(title_text).truncate();
    return qui::div().flex().flex_col().flex_1().min_w(0).gap(2).child(std::move(title_text)).child(std::move(line));
}

inline qui::AnyElement smaller_line(QString line, bool one_line) {
    auto line_text = qui::text(std::move(line)).text_size(13).text_color(current_theme().text_secondary);
    if (one_line) std::move(line_text).truncate();
    return qui::into_element(std::move(line_text));
}

// `one_line`: both lines are kept on one line each and cut with an ellipsis.
inline qui::Div title_and_line(QString title, QString line, bool one_line) {
    return title_over(std::move(title), smaller_line(std::move(line), one_line), one_line);
}

}  // namespace quillery
