// What the "Claude e ChatGPT" settings page knows of the two AI clients: the
// last check's statuses, the single-flight mark of the check and link jobs,
// the note of the last successful link, and its own cached access log.
#pragma once

#include "ai_clients/ai_client.h"
#include "models/agent.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

struct AiClientStatus {
    // The error of the last check or link job (an Italian source text or an error message).
    std::optional<std::string> detail;
    bool configured = false;
    bool current = false;

    bool operator==(const AiClientStatus&) const = default;
};

struct AiClientsReport {
    bool server_found = false;
    std::array<AiClientStatus, 2> statuses;  // by AiClient
};

struct AiClientNote {
    AiClient client;
    std::string message;  // source template; "%@" takes the client's name
};

struct AiClientsPageState {
    std::array<AiClientStatus, 2> client_status;
    bool server_found = false;
    bool check_done = false;  // never reset once a result arrived
    bool busy = false;        // a check or link job is in flight
    std::optional<AiClientNote> last_action;
    bool advanced_expanded = false;
    // This installation's server program, found once per run.
    std::optional<std::filesystem::path> server_path = mcp_server_exe_path();
    // The access log and the data revision it was read at.
    std::optional<std::pair<std::uint64_t, std::vector<AgentAuditEntry>>> audit_cache;
    std::optional<std::uint64_t> audit_loading;  // the revision being read
};

}  // namespace quillery
