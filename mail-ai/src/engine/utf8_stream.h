// Turns the byte pieces of generated tokens into whole UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// Appends the piece to the pending bytes and gives out what forms whole
// characters: everything when valid, everything with U+FFFD for each invalid
// sequence when the bytes hold one, else the valid prefix while an unfinished
// character at the end stays pending.
std::string drain_valid_utf8(std::string& pending, std::string_view piece);

}  // namespace quillery
