// The HTML body of an outgoing mail made from a rich text and its runs.
#pragma once

#include <string>
#include <string_view>

#include "rich/rich_text.h"

namespace quillery {

// One div; lines are separated by <br>, list lines become <ul> or <ol>
// items (numbered ones keep the numbers they show, and an empty line before
// a list keeps a break of its own), each run its own tags (<a href>, <b>,
// <i>, <u>, <s>), and bare http(s) addresses in runs without a link become
// links. Runs that do not fit the text are ignored: the text is written
// without formats.
std::string rich_html(std::string_view text, const RichText& marks);

// The content of one line; `marks` cover the line exactly.
std::string rich_line_html(std::string_view line, const RichText& marks);

}  // namespace quillery
