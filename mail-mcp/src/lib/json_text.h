// The JSON text form of everything the server writes: compact, keys in
// insertion order, non-ASCII as raw UTF-8, and bounded where a limit applies.
#pragma once

#include <cstddef>
#include <string>

#include "core/error.h"
#include "core/json.h"

namespace quillery::mcp {

inline constexpr std::size_t kFrameLimit = 0x200000;     // one input line
inline constexpr std::size_t kToolTextLimit = 0x80000;   // the text of a tool result
inline constexpr std::size_t kReplyLimit = 0x101000;     // one whole result reply

inline constexpr const char* kOverLimitText = "Risposta oltre il limite MCP";
inline Error over_limit_error() { return Error(ErrorKind::over_limit, kOverLimitText); }

// The compact text with no limit (for values the server built itself).
std::string json_text(const Json& value);

// The compact text, or "Risposta oltre il limite MCP" as soon as writing it
// would pass `limit` bytes; the text never grows past the limit in memory.
Result<std::string> json_text_within(const Json& value, std::size_t limit);

// json_text_within with the tool text limit.
Result<std::string> tool_json_text(const Json& value);

}  // namespace quillery::mcp
