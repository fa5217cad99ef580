/*
 * Runs the checks and edits of the client entries in the background and folds their results into
 * the page's state. A job takes three steps: an entry function tests and sets `busy`, a task
 * function copies what the worker needs and spawns it, and a finish function clears `busy`, stores
 * the outcome and redraws. Checks and links share that one flag, so they never overlap. The audit
 * log is loaded independently under its own mark, the data revision being read. The start-up
 * migration runs on a separate thread and reports to the log, not to the page.
 */
#include "ai_clients/ai_client_jobs.h"

#include <exception>
#include <iostream>

namespace quillery {

namespace {

constexpr const char* kCheckDied = "Impossibile leggere le impostazioni. Riprova.";
constexpr const char* kLinkDied = "Impossibile aggiornare il collegamento. Riprova.";
constexpr std::uint64_t kAuditRows = 50;

// A job that throws ends without a result, as a thread that died would.
template <class R>
std::optional<R> guarded(const std::function<R()>& work) {
    // The empty result is what the finish functions turn into kCheckDied or kLinkDied, so that
    // `busy` is cleared after a throwing job too.
    try {
        return work();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void apply_report(AiClientsPageState& state, const AiClientsReport& report) {
    state.server_found = report.server_found;
    state.client_status = report.statuses;
}

}  // namespace

AiClientStatus ai_client_status(AiClient client, const std::optional<std::filesystem::path>& server,
                                const std::filesystem::path& database) {
    const auto config = client_config_path(client);
    // With only `detail` set, `configured` and `current` keep their false defaults: a client that
    // could not be read is not reported as linked.
    if (!config) return AiClientStatus{.detail = kNoSettingsFolder};
    auto status = read_registration_status(client, *config, server, database);
    if (!status) return AiClientStatus{.detail = status.error().message()};
    return AiClientStatus{.detail = std::nullopt, .configured = status->configured, .current = status->current};
}

AiClientsReport check_connections(const std::optional<std::filesystem::path>& server,
                                  const std::filesystem::path& database) {
    AiClientsReport report;
    // An unreadable file ends up in that client's own `detail`, so it does not keep the other
    // client from being checked.
    for (AiClient client : kAiClients)
        report.statuses[static_cast<std::size_t>(client)] = ai_client_status(client, server, database);
    report.server_found = server && server_program_present(*server);
    return report;
}

ClientLinkResult link_client(AiClient client, bool connect, const std::optional<std::filesystem::path>& server,
                             const std::filesystem::path& database) {
    ClientLinkResult result;
    if (const auto config = client_config_path(client)) {
        auto applied = apply_registration(client, *config, server, database,
                                          connect ? RegistrationMode::Connect : RegistrationMode::Disconnect);
        // The error is kept and not returned at once, because the check below has to run either
        // way: the page then shows what is on disk after the attempt, for both clients.
        if (!applied) result.error = applied.error();
    } else {
        result.error = Error(kNoSettingsFolder);
    }
    result.report = check_connections(server, database);
    return result;
}

void migrate_legacy_registrations(const std::optional<std::filesystem::path>& server,
                                  const std::filesystem::path& database, std::ostream& log) {
    for (AiClient client : kAiClients) {
        const auto config = client_config_path(client);
        if (!config) continue;
        auto migrated = apply_registration(client, *config, server, database, RegistrationMode::Migrate);
        // A failure is logged and the loop goes on, so one client's broken file does not hold up
        // the other's migration.
        if (!migrated)
            log << "[quillery] " << ai_client_name(client) << " MCP entry not migrated: " << migrated.error().full()
                << "\n";
    }
}

void check_ai_clients(AiClientsPageState& state, Shell& shell) {
    if (state.busy) return;
    // Demo mode starts no job, so `check_done` is set here and `busy` stays false. Claude is shown
    // as linked; ChatGPT keeps the status it had.
    if (shell.demo_mode()) {
        state.check_done = true;
        state.server_found = true;
        state.client_status[static_cast<std::size_t>(AiClient::Claude)] = {.detail = std::nullopt, .configured = true, .current = true};
        return;
    }
    state.busy = true;
    connection_check_task(state, shell);
}

void connection_check_task(AiClientsPageState& state, Shell& shell) {
    // The worker gets its own copies of the paths and does not touch `state`. The callback holds
    // `state` by reference, so the state must still exist when the result is delivered.
    std::function<AiClientsReport()> work = [server = state.server_path, database = shell.data_paths().database_path] {
        return check_connections(server, database);
    };
    shell.spawn_work<std::optional<AiClientsReport>>(
        [work] { return guarded(work); },
        [&state](Shell& s, std::optional<AiClientsReport> report) { finish_connection_check(state, s, std::move(report)); });
}

void finish_connection_check(AiClientsPageState& state, Shell& shell, std::optional<AiClientsReport> report) {
    state.check_done = true;
    state.busy = false;
    if (report) {
        apply_report(state, *report);
    } else {
        // A dead job learned nothing: only the details change, while `configured`, `current` and
        // `server_found` stay as the last check left them.
        for (AiClientStatus& status : state.client_status) status.detail = kCheckDied;
    }
    shell.redraw();
}

void link_ai_client(AiClientsPageState& state, Shell& shell, AiClient client, bool connect) {
    if (shell.demo_mode() || state.busy) return;
    state.busy = true;
    // The note of an earlier success is dropped first, so it cannot stand beside the error of this
    // attempt.
    state.last_action.reset();
    client_link_task(state, shell, client, connect);
    shell.redraw();
}

void client_link_task(AiClientsPageState& state, Shell& shell, AiClient client, bool connect) {
    std::function<ClientLinkResult()> work = [client, connect, server = state.server_path,
                                              database = shell.data_paths().database_path] {
        return link_client(client, connect, server, database);
    };
    shell.spawn_work<std::optional<ClientLinkResult>>(
        [work] { return guarded(work); },
        [client, connect, &state](Shell& s, std::optional<ClientLinkResult> result) {
            finish_client_link(state, s, std::move(result), client, connect);
        });
}

void finish_client_link(AiClientsPageState& state, Shell& shell, std::optional<ClientLinkResult> result, AiClient client,
                        bool connect) {
    state.busy = false;
    AiClientStatus& status = state.client_status[static_cast<std::size_t>(client)];
    if (!result) {
        status.detail = kLinkDied;
    } else {
        // The report goes in before the error: it replaces both statuses, details included, and
        // would wipe a link error set earlier. `status` stays valid because the array is assigned
        // in place.
        apply_report(state, result->report);
        if (result->error)
            status.detail = result->error->message();
        else
            state.last_action = AiClientNote{client, connect ? "Fatto. Chiudi e riapri %@ per iniziare."
                                                             : "Scollegato. Riapri %@ per completare."};
    }
    shell.redraw();
}

std::vector<AgentAuditEntry> agent_audit_entries(AiClientsPageState& state, Shell& shell) {
    const std::uint64_t revision = shell.snapshot_revision();
    // Returns at once with whatever is cached and starts a read only if neither the cache nor the
    // running read is of the current revision. With a cache of revision 7 and a snapshot at 8, the
    // list of 7 is returned and 8 is loaded; further calls at 8 start nothing more.
    const bool fresh = state.audit_cache && state.audit_cache->first == revision;
    if (!fresh && state.audit_loading != revision) {
        // Read in the background; the page shows the older list until it arrives.
        state.audit_loading = revision;
        MailArchive store = shell.archive();
        shell.spawn_work<std::vector<AgentAuditEntry>>(
            [store] {
                auto entries = store.load_agent_audit(kAuditRows);
                // A failed load becomes an empty list and is cached under its revision like any
                // other, so the next attempt comes with a new revision.
                return entries ? std::move(*entries) : std::vector<AgentAuditEntry>();
            },
            [revision, &state](Shell& a, std::vector<AgentAuditEntry> entries) {
                // The mark is cleared only when it is still this read's. If a read of a newer
                // revision has begun, its mark must stay, or the next call would start that read
                // again.
                if (state.audit_loading == revision) state.audit_loading.reset();
                state.audit_cache.emplace(revision, std::move(entries));
                a.redraw();
            });
    }
    return state.audit_cache ? state.audit_cache->second : std::vector<AgentAuditEntry>();
}

void toggle_assistants_advanced(AiClientsPageState& state, Shell& shell) {
    state.advanced_expanded = !state.advanced_expanded;
    shell.redraw();
}

void start_registration_refresh(const AiClientsPageState& state, Shell& shell) {
    if (shell.demo_mode()) return;
    const std::filesystem::path database = shell.data_paths().database_path;
    shell.shell_executor().thread("quillery-mcp-entries", [server = state.server_path, database] {
        // Ordinary failures are already logged per client inside the migration. This catches what
        // is thrown instead, which ends the migration for any client still to come.
        try {
            migrate_legacy_registrations(server, database, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "[quillery] MCP entries not migrated: " << e.what() << "\n";
        }
    });
}

}  // namespace quillery
