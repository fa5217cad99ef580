#include "ai_clients/ai_client_jobs.h"

#include "app/mail_app.h"

#include <exception>
#include <iostream>

namespace quillery {

namespace {

constexpr const char* kCheckDied = "Impossibile leggere le impostazioni. Riprova.";
constexpr const char* kLinkDied = "Impossibile aggiornare il collegamento. Riprova.";
constexpr std::uint64_t kAuditRows = 50;

AiClientsPageState& page(MailApp& app) { return app.settings.ai_clients; }

// A job that throws ends without a result, as a thread that died would.
template <class R>
std::optional<R> guarded(const std::function<R()>& work) {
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
    if (!config) return AiClientStatus{.detail = kNoSettingsFolder};
    auto status = read_registration_status(client, *config, server, database);
    if (!status) return AiClientStatus{.detail = status.error().message()};
    return AiClientStatus{.detail = std::nullopt, .configured = status->configured, .current = status->current};
}

AiClientsReport check_connections(const std::optional<std::filesystem::path>& server,
                                  const std::filesystem::path& database) {
    AiClientsReport report;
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
        if (!migrated)
            log << "[quillery] " << ai_client_name(client) << " MCP entry not migrated: " << migrated.error().full()
                << "\n";
    }
}

void check_ai_clients(MailApp& app) {
    AiClientsPageState& state = page(app);
    if (state.busy) return;
    if (app.is_demo) {
        state.check_done = true;
        state.server_found = true;
        state.client_status[static_cast<std::size_t>(AiClient::Claude)] = {.detail = std::nullopt, .configured = true, .current = true};
        return;
    }
    state.busy = true;
    connection_check_task(app);
}

void connection_check_task(MailApp& app) {
    std::function<AiClientsReport()> work = [server = page(app).server_path, database = app.paths.database_path] {
        return check_connections(server, database);
    };
    app.spawn_work<std::optional<AiClientsReport>>([work] { return guarded(work); },
                                                   [](MailApp& a, std::optional<AiClientsReport> report) {
                                                       finish_connection_check(a, std::move(report));
                                                   });
}

void finish_connection_check(MailApp& app, std::optional<AiClientsReport> report) {
    AiClientsPageState& state = page(app);
    state.check_done = true;
    state.busy = false;
    if (report) {
        apply_report(state, *report);
    } else {
        for (AiClientStatus& status : state.client_status) status.detail = kCheckDied;
    }
    app.notify();
}

void link_ai_client(MailApp& app, AiClient client, bool connect) {
    AiClientsPageState& state = page(app);
    if (app.is_demo || state.busy) return;
    state.busy = true;
    state.last_action.reset();
    client_link_task(app, client, connect);
    app.notify();
}

void client_link_task(MailApp& app, AiClient client, bool connect) {
    std::function<ClientLinkResult()> work = [client, connect, server = page(app).server_path,
                                              database = app.paths.database_path] {
        return link_client(client, connect, server, database);
    };
    app.spawn_work<std::optional<ClientLinkResult>>(
        [work] { return guarded(work); }, [client, connect](MailApp& a, std::optional<ClientLinkResult> result) {
            finish_client_link(a, std::move(result), client, connect);
        });
}

void finish_client_link(MailApp& app, std::optional<ClientLinkResult> result, AiClient client, bool connect) {
    AiClientsPageState& state = page(app);
    state.busy = false;
    AiClientStatus& status = state.client_status[static_cast<std::size_t>(client)];
    if (!result) {
        status.detail = kLinkDied;
    } else {
        apply_report(state, result->report);
        if (result->error)
            status.detail = result->error->message();
        else
            state.last_action = AiClientNote{client, connect ? "Fatto. Chiudi e riapri %@ per iniziare."
                                                             : "Scollegato. Riapri %@ per completare."};
    }
    app.notify();
}

std::vector<AgentAuditEntry> agent_audit_entries(MailApp& app) {
    AiClientsPageState& state = page(app);
    const std::uint64_t revision = app.data_revision;
    const bool fresh = state.audit_cache && state.audit_cache->first == revision;
    if (!fresh && state.audit_loading != revision) {
        // Read in the background; the page shows the older list until it arrives.
        state.audit_loading = revision;
        MailArchive store = app.store;
        app.spawn_work<std::vector<AgentAuditEntry>>(
            [store] {
                auto entries = store.load_agent_audit(kAuditRows);
                return entries ? std::move(*entries) : std::vector<AgentAuditEntry>();
            },
            [revision](MailApp& a, std::vector<AgentAuditEntry> entries) {
                AiClientsPageState& s = page(a);
                if (s.audit_loading == revision) s.audit_loading.reset();
                s.audit_cache.emplace(revision, std::move(entries));
                a.notify();
            });
    }
    return state.audit_cache ? state.audit_cache->second : std::vector<AgentAuditEntry>();
}

void toggle_assistants_advanced(MailApp& app) {
    page(app).advanced_expanded = !page(app).advanced_expanded;
    app.notify();
}

void start_registration_refresh(MailApp& app) {
    if (app.is_demo) return;
    app.executor.thread("quillery-mcp-entries", [server = page(app).server_path, database = app.paths.database_path] {
        try {
            migrate_legacy_registrations(server, database, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "[quillery] MCP entries not migrated: " << e.what() << "\n";
        }
    });
}

}  // namespace quillery
