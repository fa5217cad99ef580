// How the desktop knows the program: the name of its desktop entry (without
// ".desktop"), used for the launch-at-login entry and by notifications, and
// the product name shown to the user.
#pragma once

#include <string_view>

namespace quillery {

inline constexpr std::string_view kDesktopAppId = "quillery";
inline constexpr std::string_view kProductName = "Quillery";

}  // namespace quillery
