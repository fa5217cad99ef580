// The original HTML of a quoted or forwarded message, parsed and written out
// again so that it nests well-formed inside the new mail and carries nothing
// active on: scripts, frames, objects, embeds, forms and their controls,
// event-handler attributes and links or sources other than http(s), mailto,
// cid and data are left out.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// Markup that does not parse within the node budget comes back as its
// escaped plain text.
std::string safe_quoted_html(std::string_view html);

// Whether a link or source may travel: no scheme (relative), or one of
// http, https, mailto, cid and data in any case, blanks and controls ignored.
bool is_allowed_quoted_url(std::string_view url);

}  // namespace quillery
