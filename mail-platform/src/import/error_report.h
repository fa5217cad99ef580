#pragma once

#include "core/error.h"

#include <string>

namespace quillery {

// "Error: " and the message; its causes follow after a blank line under
// "Caused by:", one per indented line. Ends with a line break.
std::string error_report(const Error& error);

}  // namespace quillery
