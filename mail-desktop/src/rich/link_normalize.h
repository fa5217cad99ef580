// What a user typed as a link, made into the link that is stored and sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// The text trimmed, with "https://" put in front of a bare host name and
// "mailto:" in front of a bare mail address; none for an empty or overlong
// text, one with blanks or control characters, or one with any scheme other
// than http, https and mailto.
std::optional<std::string> normalize_link(std::string_view text);

}  // namespace quillery
