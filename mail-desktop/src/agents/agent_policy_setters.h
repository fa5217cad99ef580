// The changes of the agents' access policy the user makes: each builds the
// new policy from the shell's copy with one change and saves it, off the UI
// thread outside demo mode. While a save is in flight every setter does
// nothing; the card shows the new policy once the store has it.
#pragma once

#include "core/error.h"
#include "models/agent.h"
#include "models/store_time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillery {

class Shell;
struct AgentsState;

void grant_agent_access_always(AgentsState& agents, Shell& shell);
void grant_agent_access_for(AgentsState& agents, Shell& shell, std::uint32_t minutes);
// No time grants nothing: a timed policy without an end is closed.
void grant_agent_access_until(AgentsState& agents, Shell& shell, std::optional<UtcTime> until);
// "Fino a stasera": today's local 23:59:00.
void grant_agent_access_tonight(AgentsState& agents, Shell& shell);
void revoke_agent_access(AgentsState& agents, Shell& shell);
void set_agent_allow_drafts(AgentsState& agents, Shell& shell, bool allow);
void set_agent_allow_tasks(AgentsState& agents, Shell& shell, bool allow);
void set_agent_allow_labels(AgentsState& agents, Shell& shell, bool allow);
// Adds the account to the visible ones or takes it away. The first toggle
// turns "every account" into the explicit list of today's accounts, and the
// list stays explicit even when it names them all again, so an account added
// later is never shown to agents without the user's say.
void toggle_agent_account(AgentsState& agents, Shell& shell, const std::string& account_id);

// The outcome of a save thread: the saved policy, its error, or none when the
// thread ended without an answer.
void finish_agent_policy_save(AgentsState& agents, Shell& shell, std::optional<Result<AgentAccessPolicy>> outcome);

// The local date of `now` at 23:59:00, in UTC: the earlier instant when that
// time occurs twice, none when the clock skips it.
std::optional<UtcTime> tonight_end(UtcTime now);

}  // namespace quillery
