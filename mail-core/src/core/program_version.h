// The program's version: the package version the build is configured with,
// defined once (the project's version in CMake) for every program and page.
#pragma once

#include <string_view>

namespace quillery {

std::string_view program_version();

// "Quillery/" and the version, for the web requests the programs make.
std::string_view program_user_agent();

}  // namespace quillery
