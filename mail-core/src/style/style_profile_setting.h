// The learnt writing-style profile as the text of the `style.profile`
// setting.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "models/style_profile.h"
#include "store/mail_archive.h"

namespace quillery {

inline constexpr const char* style_profile_setting_key = "style.profile";

// None without a stored profile; the store's or the reader's error when the
// setting cannot be read.
Result<std::optional<WritingStyleProfile>> load_style_profile(const MailArchive& store, const std::string& key);

// Replaces the stored profile.
Result<void> save_style_profile(const MailArchive& store, const std::string& key, const WritingStyleProfile& profile);

}  // namespace quillery
