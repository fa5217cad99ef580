// Text of a MIME part from its bytes and charset label: a byte-order mark
// wins, labels follow the WHATWG Encoding Standard (UTF-7 accepted too), an
// unknown label reads as ISO-8859-1, malformed sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quillery::mime {

std::string decode_charset(std::string_view bytes, std::string_view label);

}  // namespace quillery::mime
