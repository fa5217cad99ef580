// The host of an http or https link, read the way a browser would open it,
// or nothing when the link is not a plain web link that a browser opens
// under that host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// The host in lower case without leading "www." prefixes. Absent for
// another scheme, an empty host, a port that is not a number, or characters
// a browser would read differently from the text (white space, control
// characters, backslashes, percent signs and other signs not allowed in a
// host name).
std::optional<std::string> web_link_host(std::string_view url);

}  // namespace quillery
