// The Agents page: the drafts outside agents proposed, waiting for review,
// the access card, and the log of their latest requests.
#pragma once

#include "models/agent.h"
#include "models/store_time.h"
#include "qui/color.h"
#include "qui/element.h"

#include <string>
#include <vector>

namespace quillery {

class Shell;
struct AgentsState;
struct AiClientsPageState;

// `clients` is the AI clients' check; `check_clients` starts it when none
// has come back and none is running.
qui::AnyElement render_agents_page(Shell& shell, AgentsState& agents, AiClientsPageState& clients, qui::Window& window);

// The latest 20 requests, newest first: read in the background once per data
// revision, the earlier rows meanwhile, empty when the read fails.
const std::vector<AgentAuditEntry>& agents_page_audit(AgentsState& agents, Shell& shell);

// The access-log rows of the assistants settings page: the summary and the
// time in the colours given, the time with a four-digit year, no dividers.
std::vector<qui::AnyElement> access_log_rows(const std::vector<AgentAuditEntry>& entries, qui::Hsla summary_color,
                                             qui::Hsla time_color);

// Local time as "%d/%m/%y, %H:%M", or with the year in full.
std::string local_time_label(UtcTime moment, bool full_year = false);

}  // namespace quillery
