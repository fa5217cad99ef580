// The learnt writing style as a short English description for the local
// model, with a block on how the user writes to the recipient.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/style_profile.h"

namespace quillery {

// The contact whose address equals the recipient trimmed and lower-cased.
const ContactStyle* find_contact_style(const WritingStyleProfile& profile, std::string_view recipient);

std::string style_prompt_text(const WritingStyleProfile& profile, std::optional<std::string_view> recipient);

}  // namespace quillery
