// Shared pieces for the RE2 patterns of the mail analysis. RE2 runs in time
// linear in the input, which matters for mail of any size and origin. Its
// \s and \d are ASCII only, so patterns that mean the Unicode classes spell
// them out with the constants below.
#pragma once

#include <re2/re2.h>

#include <string>
#include <string_view>

namespace quillery {

// Unicode White_Space, as the inside of a character class.
inline constexpr std::string_view kWhiteSpaceClass =
    "\\t\\n\\x0B\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}";
// Unicode decimal digits (general category Nd).
inline constexpr std::string_view kDigitClass = "\\p{Nd}";

// Every non-overlapping match, left to right, replaced by `replacement`
// taken literally.
std::string replace_all(const RE2& pattern, std::string_view text, std::string_view replacement);

}  // namespace quillery
