/*
 * Turns the agent policy into setting text and back, and saves it on a thread that reports through
 * a promise.
 */
#include "access/agent_policy_setting.h"

#include "models/json_form.h"

namespace quillery {

Result<AgentAccessPolicy> agent_policy_from_json_text(std::string_view text) {
    return from_json_text<AgentAccessPolicy>(text);
}

Result<void> save_agent_policy(const MailArchive& store, const std::string& key, const AgentAccessPolicy& policy) {
    return store.set_setting(key, to_json_text(policy));
}

// Takes its own store and policy, so the thread does not depend on the caller's objects.
void save_agent_policy_thread(MailArchive store, AgentAccessPolicy policy,
                              std::promise<Result<AgentAccessPolicy>> outcome) {
    Result<AgentAccessPolicy> result = [&]() -> Result<AgentAccessPolicy> {
        // An exception leaving the thread's function would end the program, so it becomes an error
        // result.
        try {
            auto saved = save_agent_policy(store, agent_policy_setting_key, policy);
            if (!saved) {
                return std::unexpected(saved.error());
            }
            return std::move(policy);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }();
    outcome.set_value(std::move(result));
}

}  // namespace quillery
