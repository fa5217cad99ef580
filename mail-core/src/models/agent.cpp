/*
 * Holds the JSON field tables for agent drafts, audit entries and the access policy, and decides
 * whether agent access is active at a given moment. That decision reads only the mode and the end
 * time. It does not look at the allowed accounts or the allow flags, so a caller has to check
 * those separately.
 */
#include "models/agent.h"

#include "models/record_forms.h"

namespace quillery {

QUILLERY_DEFINE_ENUM_NAMES(DraftStatus, parse_draft_status)
QUILLERY_DEFINE_ENUM_NAMES(AgentAccessMode, parse_agent_access_mode)

namespace json_form {

std::span<const Field<AgentDraft>> RecordForm<AgentDraft>::fields() {
    // The table is static so that the returned span stays valid. Only the answered message and the
    // body format are marked optional.
    static constexpr std::array<Field<AgentDraft>, 11> table{
        field<&AgentDraft::id>("id"),
        field<&AgentDraft::accountId>("accountId"),
        field<&AgentDraft::to>("to"),
        field<&AgentDraft::cc>("cc"),
        field<&AgentDraft::subject>("subject"),
        field<&AgentDraft::body>("body"),
        field<&AgentDraft::inReplyToMessageId>("inReplyToMessageId", Presence::optional),
        field<&AgentDraft::agentName>("agentName"),
        field<&AgentDraft::createdAt>("createdAt"),
        field<&AgentDraft::status>("status"),
        field<&AgentDraft::bodyFormat>("bodyFormat", Presence::optional),
    };
    return table;
}

std::span<const Field<AgentAuditEntry>> RecordForm<AgentAuditEntry>::fields() {
    static constexpr std::array<Field<AgentAuditEntry>, 5> table{
        field<&AgentAuditEntry::id>("id", Presence::optional),
        field<&AgentAuditEntry::tool>("tool"),
        field<&AgentAuditEntry::summary>("summary"),
        field<&AgentAuditEntry::allowed>("allowed"),
        field<&AgentAuditEntry::at>("at"),
    };
    return table;
}

std::span<const Field<AgentAccessPolicy>> RecordForm<AgentAccessPolicy>::fields() {
    // Every key is marked `defaulted`, including the two std::optional members. For
    // `allowedAccountIds` the difference between missing and empty matters: missing stands for
    // every account, an empty set for none. Code that merges the two would turn a full block into
    // full access.
    static constexpr std::array<Field<AgentAccessPolicy>, 6> table{
        field<&AgentAccessPolicy::mode>("mode", Presence::defaulted),
        field<&AgentAccessPolicy::until>("until", Presence::defaulted),
        field<&AgentAccessPolicy::allowedAccountIds>("allowedAccountIds", Presence::defaulted),
        field<&AgentAccessPolicy::allowDrafts>("allowDrafts", Presence::defaulted),
        field<&AgentAccessPolicy::allowTasks>("allowTasks", Presence::defaulted),
        field<&AgentAccessPolicy::allowLabels>("allowLabels", Presence::defaulted),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(AgentDraft)
QUILLERY_DEFINE_JSON_FORM(AgentAuditEntry)
QUILLERY_DEFINE_JSON_FORM(AgentAccessPolicy)

bool agent_access_active(const AgentAccessPolicy& policy, UtcTime now) {
    switch (policy.mode) {
        case AgentAccessMode::off: return false;
        case AgentAccessMode::always: return true;
        // A timed policy without an end time is inactive rather than unlimited. The end itself is
        // excluded: with `until` at 12:00:00, access holds at 11:59:59 and is gone at 12:00:00.
        case AgentAccessMode::timed: return policy.until && now < *policy.until;
    }
    // Reached only when the mode holds a value outside the enum, which then counts as no access.
    return false;
}

// The clock is read on each call, so a true result holds only for that moment. For timed access,
// ask again before each use instead of keeping the answer.
bool agent_access_active(const AgentAccessPolicy& policy) { return agent_access_active(policy, utc_now()); }

}  // namespace quillery
