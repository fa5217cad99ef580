// Error texts that come up from the libraries are Italian, and that Italian
// text is their catalogue key. A carried text may be a chain of messages
// joined by ": " (an outer message over its causes, or a message over the
// name it is about), so it is translated message by message.
#pragma once

#include "core/error.h"

#include <string>
#include <string_view>

namespace quillery {

// The text cut at each ": ", every run of pieces that the catalogue knows
// translated (the longest first), the other pieces kept as they came (a
// server's or the system's own words, a name). A text with no known piece
// goes through `tr` whole.
std::string tr_error(std::string_view carried);
std::string tr_error(const Error& error);

}  // namespace quillery
