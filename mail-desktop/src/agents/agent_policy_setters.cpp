#include "agents/agent_policy_setters.h"

#include "access/agent_policy_setting.h"
#include "app/mail_app.h"
#include "i18n/local_clock.h"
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
    save_agent_policy_thread(store, std::move(policy), std::move(promise));
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

void save_policy(MailApp& app, AgentAccessPolicy policy) {
    if (app.is_demo) {
        // The demo store is in memory: nothing blocks, and no reload follows.
        if (auto saved = save_agent_policy(app.store, agent_policy_setting_key, policy); !saved) {
            app.show_toast(saved.error().message(), ToastKind::Error);
            return;
        }
        app.agent_policy = std::move(policy);
        ++app.data_revision;
        app.notify();
        return;
    }
    app.agents.policy_saving = true;
    MailArchive store = app.store;
    app.spawn_work<std::optional<Result<AgentAccessPolicy>>>(
        [store, policy = std::move(policy)] { return run_save(store, policy); },
        [](MailApp& a, std::optional<Result<AgentAccessPolicy>> outcome) {
            finish_agent_policy_save(a, std::move(outcome));
        });
    app.notify();
}

void change_policy(MailApp& app, const std::function<void(AgentAccessPolicy&)>& change) {
    if (app.agents.policy_saving) return;
    AgentAccessPolicy policy = app.agent_policy;
    change(policy);
    save_policy(app, std::move(policy));
}

void set_access(MailApp& app, AgentAccessMode mode, std::optional<UtcTime> until) {
    change_policy(app, [&](AgentAccessPolicy& p) {
        p.mode = mode;
        p.until = until;
    });
}

}  // namespace

void grant_agent_access_always(MailApp& app) { set_access(app, AgentAccessMode::always, std::nullopt); }

void grant_agent_access_for(MailApp& app, std::uint32_t minutes) {
    set_access(app, AgentAccessMode::timed, app.executor.utc_now() + std::chrono::minutes(minutes));
}

void grant_agent_access_until(MailApp& app, std::optional<UtcTime> until) {
    set_access(app, AgentAccessMode::timed, until);
}

void grant_agent_access_tonight(MailApp& app) { grant_agent_access_until(app, tonight_end(app.executor.utc_now())); }

void revoke_agent_access(MailApp& app) { set_access(app, AgentAccessMode::off, std::nullopt); }

void set_agent_allow_drafts(MailApp& app, bool allow) {
    change_policy(app, [allow](AgentAccessPolicy& p) { p.allowDrafts = allow; });
}

void set_agent_allow_tasks(MailApp& app, bool allow) {
    change_policy(app, [allow](AgentAccessPolicy& p) { p.allowTasks = allow; });
}

void set_agent_allow_labels(MailApp& app, bool allow) {
    change_policy(app, [allow](AgentAccessPolicy& p) { p.allowLabels = allow; });
}

void toggle_agent_account(MailApp& app, const std::string& account_id) {
    std::set<std::string> every;
    for (const Account& account : app.accounts) every.insert(account.id);
    change_policy(app, [&](AgentAccessPolicy& p) {
        std::set<std::string> ids = p.allowedAccountIds ? *p.allowedAccountIds : every;
        if (!ids.erase(account_id)) ids.insert(account_id);
        p.allowedAccountIds = std::move(ids);
    });
}

void finish_agent_policy_save(MailApp& app, std::optional<Result<AgentAccessPolicy>> outcome) {
    app.agents.policy_saving = false;
    if (!outcome || !*outcome) {
        app.show_toast(tr("Impossibile salvare le preferenze. Riprova."), ToastKind::Error);
        app.notify();
        return;
    }
    app.agent_policy = std::move(**outcome);
    ++app.data_revision;
    app.reload_data();
    if (app.agent_policy.mode == AgentAccessMode::off)
        app.show_toast(tr("Accesso revocato per tutte le app."), ToastKind::Info);
    app.notify();
}

std::optional<UtcTime> tonight_end(UtcTime now) {
    const std::vector<UtcTime> instants = local_instants(to_local(now).day, 23, 59, 0);
    if (instants.empty()) return std::nullopt;
    return instants.front();
}

}  // namespace quillery
