// Text normalisation and keyword search shared by the code and link scans.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillery {

// Lower-cased, with the common Latin accents, "ß" and the typographic
// apostrophe folded, so that "Bestätigungscode" meets "bestatigungscode".
std::string normalize_for_match(std::string_view text);

// Whether any keyword occurs in the normalized text. Short ASCII keywords
// (four characters at most) must stand as words; "code" may end a longer
// word ("authcode") but not begin one ("codes"). Longer keywords and those
// with other characters match anywhere.
bool contains_keyword(std::string_view normalized, std::span<const std::string_view> keywords);

}  // namespace quillery
