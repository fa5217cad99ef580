// The JSON objects through which the server describes accounts and
// messages to agents.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "lib/tool_context.h"
#include "models/account.h"
#include "models/message.h"

namespace quillery::mcp {

// Message id to the names of its labels (every source), in label order.
using MessageLabelNames = std::map<std::string, std::vector<std::string>>;

inline constexpr std::size_t kDetailBodyLimit = 20000;

// RFC 3339 with whole seconds and "Z".
std::string rfc3339_seconds(UtcTime moment);

Json account_json(const Account& account, std::int64_t unread_inbox);
Json message_summary_json(const MailMessage& message, const std::map<std::string, std::string>& account_addresses,
                          const MessageLabelNames& label_names);
Json message_detail_json(const MailMessage& message, const std::map<std::string, std::string>& account_addresses,
                         const MessageLabelNames& label_names);
// The summary and the first `limit` characters of the sender's own text.
Json message_excerpt_json(const MailMessage& message, const std::map<std::string, std::string>& account_addresses,
                          std::size_t limit);

Result<MessageLabelNames> message_label_names(const ToolContext& context, const std::vector<MailMessage>& messages);

// The summaries of a message list as a tool text.
Result<std::string> message_list_text(const ToolContext& context, const std::vector<MailMessage>& messages);

}  // namespace quillery::mcp
