// The check, link and unlink jobs of the AI clients and the start-up refresh
// of their entries. The file work runs in the background; every result comes
// back to the page's state on the UI thread and is dropped when the shell is gone.
#pragma once

#include "ai_clients/ai_clients_state.h"
#include "ai_clients/registration.h"
#include "shell/shell.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace quillery {

struct ClientLinkResult {
    std::optional<Error> error;
    AiClientsReport report;
};

// The status of one client: the error as detail when its file cannot be read.
AiClientStatus ai_client_status(AiClient client, const std::optional<std::filesystem::path>& server,
                                const std::filesystem::path& database);
AiClientsReport check_connections(const std::optional<std::filesystem::path>& server,
                                  const std::filesystem::path& database);
// Writes or removes the client's entry, then checks both clients again.
ClientLinkResult link_client(AiClient client, bool connect, const std::optional<std::filesystem::path>& server,
                             const std::filesystem::path& database);
// Migrates each client's entry; a failure is one line on `log`.
void migrate_legacy_registrations(const std::optional<std::filesystem::path>& server,
                                  const std::filesystem::path& database, std::ostream& log);

// UI thread. A check or link while one is in flight does nothing.
void check_ai_clients(AiClientsPageState& state, Shell& shell);
void link_ai_client(AiClientsPageState& state, Shell& shell, AiClient client, bool connect);
void connection_check_task(AiClientsPageState& state, Shell& shell);
void finish_connection_check(AiClientsPageState& state, Shell& shell, std::optional<AiClientsReport> report);
void client_link_task(AiClientsPageState& state, Shell& shell, AiClient client, bool connect);
void finish_client_link(AiClientsPageState& state, Shell& shell, std::optional<ClientLinkResult> result, AiClient client,
                        bool connect);
// The newest 50 audit entries, read once per data revision.
std::vector<AgentAuditEntry> agent_audit_entries(AiClientsPageState& state, Shell& shell);
void toggle_assistants_advanced(AiClientsPageState& state, Shell& shell);
// Outside demo mode, at start: migrates the entries in the background.
void start_registration_refresh(const AiClientsPageState& state, Shell& shell);

}  // namespace quillery
