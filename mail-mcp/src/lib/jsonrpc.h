// One input line to at most one JSON-RPC reply: the envelope rules, the
// accepted ids, notifications, and the methods initialize, ping, tools/list
// and tools/call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace quillery::mcp {

// The agent name until a client gives its own.
inline constexpr const char* kDefaultAgentName = "agente";

// What the request layer needs of the server: the agent name that
// initialize replaces, and the tool call pipeline that tools/call runs.
struct RequestTarget {
    std::string& agent_name;
    std::function<Json(const std::string& tool_name, const Json& arguments)> call_tool;
};

std::optional<Json> handle_request(RequestTarget& target, std::string_view line);

// The result reply, or -32603 with the same id when it would pass the reply limit.
Json jsonrpc_result_response(Json result, const Json& id);
Json jsonrpc_error_response(const Json& id, int code, std::string_view message);

// The reply to a frame that was too long or not UTF-8.
Json bad_frame_response();

}  // namespace quillery::mcp
