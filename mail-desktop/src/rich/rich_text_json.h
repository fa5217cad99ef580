// The text form of rich text runs, stored in the composer's saved state and
// carried on the clipboard: [[12,{}],[4,{"b":true,"i":true}]].
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rich/rich_text.h"

namespace quillery {

// One [length, format] pair per run; the format lists "b", "i", "u", "s"
// and "a" (the link) in that order and only when set. No blanks.
std::string marks_to_json(const RichText& marks);

// The runs, or none when the text is unreadable: anything but an array of
// [unsigned integer, object] pairs, a key repeated in one format object, or
// text after the closing bracket. Blanks, any key order and unknown keys
// are accepted; a null link is no link. The runs still need `marks_fit`.
std::optional<RichText> marks_from_json(std::string_view text);

}  // namespace quillery
