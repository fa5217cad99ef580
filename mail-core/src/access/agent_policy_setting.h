// The agent access policy as the desktop program keeps it: the JSON text of
// the `agent.policy` setting, read with its defaults and saved from a
// short-lived thread.
#pragma once

#include <future>
#include <string>
#include <string_view>

#include "core/error.h"
#include "models/agent.h"
#include "store/mail_archive.h"

namespace quillery {

inline constexpr const char* agent_policy_setting_key = "agent.policy";

// Object or array form; missing fields take their defaults (mode off, no
// end, every account, all three permissions granted).
Result<AgentAccessPolicy> agent_policy_from_json_text(std::string_view text);

// Writes the policy as compact JSON text under the key.
Result<void> save_agent_policy(const MailArchive& store, const std::string& key, const AgentAccessPolicy& policy);

// Body of the thread that saves a changed policy: sends back the saved
// policy, or the error of the failed save. A result nobody waits for any
// more is dropped; the setting is written all the same.
void save_agent_policy_thread(MailArchive store, AgentAccessPolicy policy,
                              std::promise<Result<AgentAccessPolicy>> outcome);

}  // namespace quillery
