/*
 * Turns each choice about agent access into a complete policy and writes it to the store. The
 * setters go through change_policy, which edits a copy of the snapshot's policy and hands it to
 * save_policy. Outside demo mode the write runs as background work, and finish_agent_policy_save
 * brings the answer back into the snapshot. The policy_saving flag joins the two ends: while it is
 * up no second policy is built from the old copy, which would undo the change still being saved.
 */
#include "agents/agent_policy_setters.h"

#include "access/agent_policy_setting.h"
#include "agents/agents_state.h"
#include "i18n/local_clock.h"
#include "shell/shell.h"
#include "i18n/translator.h"

#include <functional>
#include <future>
#include <utility>

namespace quillery {

namespace {

// Runs the save thread's body and hands its answer on; a body that ends
// without answering gives no outcome.
std::optional<Result<AgentAccessPolicy>> run_save(const MailArchive& store, AgentAccessPolicy policy) {
    std::promise<Result<AgentAccessPolicy>> promise;
    std::future<Result<AgentAccessPolicy>> answer = promise.get_future();
    // The promise is given away here. If it is destroyed unanswered, get() throws future_error for
    // the broken promise instead of waiting forever, and that becomes the empty outcome.
    save_agent_policy_thread(store, std::move(policy), std::move(promise));
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

void save_policy(AgentsState& agents, Shell& shell, AgentAccessPolicy policy) {
    if (shell.demo_mode()) {
        // The demo store is in memory: nothing blocks, and no reload follows.
        if (auto saved = save_agent_policy(shell.archive(), agent_policy_setting_key, policy); !saved) {
            shell.show_toast(saved.error().message(), ToastKind::Error);
            return;
        }
        // Reached only after the store took the policy, so a failed save leaves the old one in the
        // snapshot.
        shell.snapshot().agent_policy = std::move(policy);
        shell.mark_snapshot_changed();
        shell.redraw();
        return;
    }
    // Raised before the work is spawned, so a further click is already turned away. The completion
    // keeps a reference to agents, which must therefore outlive the save.
    agents.policy_saving = true;
    MailArchive store = shell.archive();
    shell.spawn_work<std::optional<Result<AgentAccessPolicy>>>(
        [store, policy = std::move(policy)] { return run_save(store, policy); },
        [&agents](Shell& s, std::optional<Result<AgentAccessPolicy>> outcome) {
            finish_agent_policy_save(agents, s, std::move(outcome));
        });
    shell.redraw();
}

void change_policy(AgentsState& agents, Shell& shell, const std::function<void(AgentAccessPolicy&)>& change) {
    if (agents.policy_saving) return;
    AgentAccessPolicy policy = shell.snapshot().agent_policy;
    change(policy);
    save_policy(agents, shell, std::move(policy));
}

void set_access(AgentsState& agents, Shell& shell, AgentAccessMode mode, std::optional<UtcTime> until) {
    // Mode and end are written together, so choosing always or off also clears the end of an
    // earlier timed grant.
    change_policy(agents, shell, [&](AgentAccessPolicy& p) {
        p.mode = mode;
        p.until = until;
    });
}

}  // namespace

void grant_agent_access_always(AgentsState& agents, Shell& shell) { set_access(agents, shell, AgentAccessMode::always, std::nullopt); }

void grant_agent_access_for(AgentsState& agents, Shell& shell, std::uint32_t minutes) {
    // The end is a fixed moment, not a duration: 60 minutes granted at 10:00 UTC end at 11:00 UTC.
    set_access(agents, shell, AgentAccessMode::timed, shell.shell_executor().utc_now() + std::chrono::minutes(minutes));
}

void grant_agent_access_until(AgentsState& agents, Shell& shell, std::optional<UtcTime> until) {
    set_access(agents, shell, AgentAccessMode::timed, until);
}

void grant_agent_access_tonight(AgentsState& agents, Shell& shell) { grant_agent_access_until(agents, shell, tonight_end(shell.shell_executor().utc_now())); }

void revoke_agent_access(AgentsState& agents, Shell& shell) { set_access(agents, shell, AgentAccessMode::off, std::nullopt); }

void set_agent_allow_drafts(AgentsState& agents, Shell& shell, bool allow) {
    change_policy(agents, shell, [allow](AgentAccessPolicy& p) { p.allowDrafts = allow; });
}

void set_agent_allow_tasks(AgentsState& agents, Shell& shell, bool allow) {
    change_policy(agents, shell, [allow](AgentAccessPolicy& p) { p.allowTasks = allow; });
}

void set_agent_allow_labels(AgentsState& agents, Shell& shell, bool allow) {
    change_policy(agents, shell, [allow](AgentAccessPolicy& p) { p.allowLabels = allow; });
}

void toggle_agent_account(AgentsState& agents, Shell& shell, const std::string& account_id) {
    std::set<std::string> every;
    for (const Account& account : shell.snapshot().accounts) every.insert(account.id);
    // With accounts a, b and c and no list yet, toggling b stores a and c; toggling it again
    // stores all three by name. Taking away the last account leaves an empty list, which is
    // different from having no list.
    change_policy(agents, shell, [&](AgentAccessPolicy& p) {
        std::set<std::string> ids = p.allowedAccountIds ? *p.allowedAccountIds : every;
        if (!ids.erase(account_id)) ids.insert(account_id);
        p.allowedAccountIds = std::move(ids);
    });
}

void finish_agent_policy_save(AgentsState& agents, Shell& shell, std::optional<Result<AgentAccessPolicy>> outcome) {
    // Lowered before the outcome is examined, so the setters work again after a failure as well.
    agents.policy_saving = false;
    if (!outcome || !*outcome) {
        shell.show_toast(tr("Impossibile salvare le preferenze. Riprova."), ToastKind::Error);
        shell.redraw();
        return;
    }
    shell.snapshot().agent_policy = std::move(**outcome);
    shell.mark_snapshot_changed();
    shell.reload_data();
    if (shell.snapshot().agent_policy.mode == AgentAccessMode::off)
        shell.show_toast(tr("Accesso revocato per tutte le app."), ToastKind::Info);
    shell.redraw();
}

std::optional<UtcTime> tonight_end(UtcTime now) {
    // The day is the local one, which can differ from the UTC day: 22:30 UTC on 1 July is already
    // 2 July in Rome.
    const std::vector<UtcTime> instants = local_instants(to_local(now).day, 23, 59, 0);
    if (instants.empty()) return std::nullopt;
    return instants.front();
}

}  // namespace quillery
