// The review card of one draft an outside agent proposed: what it is, who
// wrote it and when, and the two decisions the user can take. Sending stays
// with the user: "Rivedi e invia" only opens the draft in a composer.
#pragma once

#include "models/agent.h"
#include "qui/element.h"

#include <cstddef>
#include <string>

namespace quillery {

class Shell;

// `position` counts from 1; every card but the last of `count` ends with a line.
qui::AnyElement agent_draft_card(const AgentDraft& draft, std::size_t position, std::size_t count,
                                 Shell& shell, qui::Window& window);

// "A … · da … · …": the recipients, the agent's own name (isolated) and how
// long ago, cut around the recipients so that they are what a narrow card
// shortens while the name and the time stay whole.
struct DraftByline {
    std::string before;  // the sentence up to the recipients
    std::string to;      // the recipients, led by the space before them
    std::string after;   // the rest, the agent's name and the time
};
DraftByline agent_draft_byline(const AgentDraft& draft);

}  // namespace quillery
