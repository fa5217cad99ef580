// The one gate between an outside agent and the mail store: audit row first,
// then the access policy (re-read on every call), the argument checks, the
// permission flags, the tool, and the audit row's final state.
#pragma once

#include <string>

#include "core/error.h"
#include "core/json.h"
#include "lib/mcp_server.h"
#include "models/agent.h"

namespace quillery::mcp {

// Always a tool result envelope; never fails.
Json call_tool(McpServer& server, const std::string& name, const Json& arguments);

Result<std::string> dispatch_tool(McpServer& server, const std::string& name, const Json& arguments,
                                  const AgentAccessPolicy& policy);

// The `agent.policy` setting; an absent setting is the default policy (off).
Result<AgentAccessPolicy> load_agent_policy(const MailArchive& store);

}  // namespace quillery::mcp
