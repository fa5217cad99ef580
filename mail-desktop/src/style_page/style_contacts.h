// Which contacts of the profile the writing-style page lists for a search.
#pragma once

#include "models/style_profile.h"

#include <string_view>
#include <vector>

namespace quillery {

inline constexpr std::size_t kStyleContactRows = 80;

// In stored order, at most 80: every contact for a blank query, else those
// whose address or name contains it, compared folded (case and accents).
std::vector<const ContactStyle*> shown_contacts(const WritingStyleProfile& profile, std::string_view query);

}  // namespace quillery
