// The review card of one draft an outside agent proposed: what it is, who
// wrote it and when, and the two decisions the user can take. Sending stays
// with the user: "Rivedi e invia" only opens the draft in a composer.
#pragma once

#include "models/agent.h"
#include "qui/element.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quillery {

class MailApp;

// `position` counts from 1; every card but the last of `count` ends with a line.
qui::AnyElement agent_draft_card(const AgentDraft& draft, std::size_t position, std::size_t count,
                                 const std::shared_ptr<MailApp>& app, qui::Window& window);

// "A … · da … · …": the recipients, the agent's own name (isolated) and how long ago.
std::string agent_draft_byline(const AgentDraft& draft);

}  // namespace quillery
