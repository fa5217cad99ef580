// A path written into a command line for the user to copy, quoted so that
// whatever the path holds stays one argument and never becomes shell syntax.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// POSIX shells: single quotes, each quote inside written as '\''.
std::string posix_shell_quoted(std::string_view text);
// PowerShell: single quotes, each quote inside doubled (no expansion happens inside).
std::string powershell_quoted(std::string_view text);
// The form for the terminal of this platform.
std::string terminal_quoted(std::string_view text);

}  // namespace quillery
