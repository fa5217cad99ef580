// The Agents page: the drafts outside agents proposed, waiting for review,
// the access card, and the log of their latest requests.
#pragma once

#include "models/agent.h"
#include "models/store_time.h"
#include "qui/element.h"

#include <memory>
#include <string>
#include <vector>

namespace quillery {

class MailApp;

qui::AnyElement render_agents_page(const std::shared_ptr<MailApp>& app, qui::Window& window);

// The latest 20 requests, newest first: read in the background once per data
// revision, the earlier rows meanwhile, empty when the read fails.
const std::vector<AgentAuditEntry>& agents_page_audit(MailApp& app);

// Local time as "%d/%m/%y, %H:%M".
std::string local_time_label(UtcTime moment);

}  // namespace quillery
