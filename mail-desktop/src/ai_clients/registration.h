// The program's entry in an AI client's configuration file: finding it,
// writing, removing or migrating it, and telling whether it is current.
// Synchronous file work, run on background threads.
#pragma once

#include "ai_clients/ai_client.h"
#include "ai_clients/client_formats.h"
#include "core/error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

inline constexpr const char* kServerMissing = "Server MCP non trovato nell'app: reinstalla Quillery.";
inline constexpr const char* kNameTaken =
    "Il nome quillery è già usato da un altro server. Rinominalo nelle impostazioni dell'app e riprova.";
inline constexpr const char* kInvalidPath = "Percorso non valido.";
inline constexpr const char* kNoSettingsFolder = "Cartella delle impostazioni non trovata.";

struct FoundEntry {
    std::string name;  // kServerName or kLegacyServerName
    ServerEntryInfo info;
};

Result<std::optional<ServerEntryInfo>> inspect_server_entry(AiClient client, const std::optional<std::string>& bytes,
                                                            std::string_view name);
// The program's entry: "quillery" when its command is one of the server's
// file names (anything else there is an error), else a legacy "ostrel" entry
// of the server; an "ostrel" entry of another program is not ours.
Result<std::optional<FoundEntry>> find_server_entry(AiClient client, const std::optional<std::string>& bytes);

// `server` is none when the program's own location is unknown: nothing is
// written then, except by Disconnect, which needs no server.
Result<void> apply_registration(AiClient client, const std::filesystem::path& config,
                                const std::optional<std::filesystem::path>& server,
                                const std::filesystem::path& database, RegistrationMode mode);

struct RegistrationStatus {
    bool configured = false;  // an entry of the program exists, under either name
    bool current = false;     // enabled, under "quillery", this server on this database
};
Result<RegistrationStatus> read_registration_status(AiClient client, const std::filesystem::path& config,
                                                    const std::optional<std::filesystem::path>& server,
                                                    const std::filesystem::path& database);

// Paths compared component by component: either slash, repeated separators
// and "." alike, drive letters without case.
bool same_path(std::string_view a, std::string_view b);

}  // namespace quillery
