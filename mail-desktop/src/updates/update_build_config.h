// What a build bakes into the updater: the program's version (defined once
// for all programs, core/program_version.h), the feed address (empty in builds that have no feed: no check is then made) and the
// release key's public half (empty: no package can ever verify).
#pragma once

#include "core/program_version.h"

#include <string_view>

namespace quillery {

// Where a release without a page of its own sends the user.
inline constexpr std::string_view kProductSite = "https://quillery.app/";

std::string_view built_in_update_feed();
std::string_view built_in_update_public_key();

}  // namespace quillery
