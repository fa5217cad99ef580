// The tool result envelope every tools/call answers with.
#pragma once

#include <string_view>

#include "core/json.h"

namespace quillery::mcp {

inline constexpr std::size_t kErrorMessageLimit = 2048;

Json tool_success_result(std::string_view text);
// "Errore: " and the first 2,048 characters of the message.
Json tool_error_result(std::string_view message);

}  // namespace quillery::mcp
