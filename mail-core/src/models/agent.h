// What outside agents propose and do, and the user's access policy for them.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/json.h"
#include "models/json_form.h"
#include "models/store_time.h"

namespace quillery {

enum class DraftStatus { pending, opened, discarded, sent };
enum class AgentAccessMode { off, timed, always };

std::string_view to_string(DraftStatus status);
std::optional<DraftStatus> parse_draft_status(std::string_view name);
std::string_view to_string(AgentAccessMode mode);
std::optional<AgentAccessMode> parse_agent_access_mode(std::string_view name);

// A mail an agent proposes; the row of table `agentDraft`.
struct AgentDraft {
    std::string id;
    std::string accountId;
    std::string to;
    std::string cc;
    std::string subject;
    std::string body;
    std::optional<std::string> inReplyToMessageId;  // `id` of the answered message
    std::string agentName;
    UtcTime createdAt{};
    DraftStatus status = DraftStatus::pending;
    std::optional<std::string> bodyFormat;

    bool operator==(const AgentDraft&) const = default;
};

// One audited tool call; the row of table `agentAudit`.
struct AgentAuditEntry {
    std::optional<std::int64_t> id;  // absent until inserted
    std::string tool;
    std::string summary;
    bool allowed = false;
    UtcTime at{};

    bool operator==(const AgentAuditEntry&) const = default;
};

// The text of the `agent.policy` setting. Every key has a default; the
// default policy grants no access.
struct AgentAccessPolicy {
    AgentAccessMode mode = AgentAccessMode::off;
    std::optional<UtcTime> until;
    // Absent: every account; empty: none.
    std::optional<std::set<std::string>> allowedAccountIds;
    bool allowDrafts = true;
    bool allowTasks = true;
    bool allowLabels = true;

    bool operator==(const AgentAccessPolicy&) const = default;
};

// Off: never; always: yes; timed: strictly before `until`.
bool agent_access_active(const AgentAccessPolicy& policy, UtcTime now);
// Against the system clock.
bool agent_access_active(const AgentAccessPolicy& policy);

Json to_json(const AgentDraft& draft);
Json to_json(const AgentAuditEntry& entry);
Json to_json(const AgentAccessPolicy& policy);
template <>
Result<AgentDraft> from_json<AgentDraft>(const Json& value);
template <>
Result<AgentDraft> from_json_text<AgentDraft>(std::string_view text);
template <>
Result<AgentAuditEntry> from_json<AgentAuditEntry>(const Json& value);
template <>
Result<AgentAuditEntry> from_json_text<AgentAuditEntry>(std::string_view text);
template <>
Result<AgentAccessPolicy> from_json<AgentAccessPolicy>(const Json& value);
template <>
Result<AgentAccessPolicy> from_json_text<AgentAccessPolicy>(std::string_view text);

}  // namespace quillery
