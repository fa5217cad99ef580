// The part of a mail body its sender wrote: everything up to the first quoted
// line, signature separator or reply/forward header, without the one-line
// signatures phones and mail apps add, cut at the account signature if given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

std::string strip_quoted_reply(std::string_view body, std::optional<std::string_view> signature);
// The byte offset of the line where the written part ends (the quoted
// block, the signature separator or a header), the size when there is none.
// The body's lines end in line feeds.
std::size_t quoted_reply_offset(std::string_view body);

}  // namespace quillery
