// Text written by the language model, with markdown-style emphasis and
// bullets, turned into plain text and runs for the composer's rich body.
#pragma once

#include <string>
#include <string_view>

#include "rich/rich_text.h"

namespace quillery {

struct MarkedText {
    std::string text;
    RichText marks;

    bool operator==(const MarkedText&) const = default;
};

// "**x**" and "__x__" become bold, "*x*" italic, "- ", "* " and "• " at a
// line start (after any indentation, which is dropped) the bullet marker.
// Emphasis never continues onto the next line; trailing blanks are removed;
// everything else, a single "_" and numbered lines included, stays as is.
MarkedText parse_markdown(std::string_view text);

}  // namespace quillery
