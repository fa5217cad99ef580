// The plain-text body of an outgoing mail made from a rich text and its
// runs: what was typed, with the address of every link whose text does not
// show it, since a plain-text reader sees no links.
#pragma once

#include <string>
#include <string_view>

#include "rich/rich_text.h"

namespace quillery {

// The link without its "https://", "http://", "mailto:" or "tel:" (in any
// ASCII case); the link itself when it starts with none of them.
std::string_view without_link_scheme(std::string_view link);

// Whether a link's text shows its address: the same letters and digits, in
// any ASCII case, once "https://", "http://", "mailto:" or "tel:" is left off
// the front of both.
bool link_text_shows(std::string_view text, std::string_view link);

// The text with " <link>" after each link (neighbouring runs with one link
// are one link) whose text does not show it. Runs that do not fit the text
// give the text alone.
std::string rich_plain_text(std::string_view text, const RichText& marks);

}  // namespace quillery
