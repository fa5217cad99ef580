// What every tool handler receives, and the argument readers they share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "lib/mcp_server.h"
#include "models/account.h"
#include "models/agent.h"
#include "models/label.h"
#include "store/mail_archive.h"
#include "store/row_mapping.h"

namespace quillery::mcp {

struct ToolContext {
    McpServer& server;
    const Json& arguments;
    const AgentAccessPolicy& policy;
    std::vector<Account> allowed_accounts;
    IdSet allowed_ids;
    std::map<std::string, std::string> account_addresses;
    std::vector<MailLabel> labels;
    std::map<std::string, std::string> label_names;

    // The allowed accounts, and whether the policy limits the agent to them.
    AgentScope scope() const { return {allowed_ids, policy.allowedAccountIds.has_value()}; }
    // The message, or "Messaggio non trovato o non consentito" for a missing,
    // oversized or not allowed one alike.
    Result<MailMessage> allowed_message(const std::string& id) const;
};

using ToolHandler = Result<std::string> (*)(const ToolContext&);

std::string required_string_argument(const Json& arguments, const char* key);
std::optional<std::string> optional_string_argument(const Json& arguments, const char* key);
const Json* argument_value(const Json& arguments, const char* key);
bool flag_argument(const Json& arguments, const char* key);
std::int64_t limit_argument(const Json& arguments, std::int64_t fallback);
std::int64_t days_argument(const Json& arguments, std::int64_t fallback);
// A limit as an unsigned count; negative values count as 0.
std::uint64_t as_count(std::int64_t value);

// The one allowed account named by "account_id", else every allowed account.
Result<IdSet> account_scope(const Json& arguments, const IdSet& allowed);

inline constexpr const char* kAccountNotAllowedText = "Account non disponibile per gli agenti";
inline constexpr const char* kMessageNotAllowedText = "Messaggio non trovato o non consentito";

}  // namespace quillery::mcp
