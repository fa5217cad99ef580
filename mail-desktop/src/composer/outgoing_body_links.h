// The plain-text form of an HTML signature keeps the addresses of its links:
// a plain-text reader sees the link's text only.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// The HTML with " <address>" (escaped) after each http, https, mailto or tel
// anchor whose text does not show its address; anything else unchanged.
std::string html_with_link_addresses(std::string_view html);

}  // namespace quillery
