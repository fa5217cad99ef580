// What the Agents page and the access card keep in MailApp between frames:
// the policy save in flight and the page's access-log cache.
#pragma once

#include "models/agent.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillery {

struct AgentAuditCache {
    // The data revision of the last read; none before the first.
    std::optional<std::uint64_t> revision;
    std::vector<AgentAuditEntry> entries;  // newest first
};

struct AgentsState {
    // A policy save has not come back yet: every setter does nothing meanwhile.
    bool policy_saving = false;
    AgentAuditCache audit;
};

}  // namespace quillery
