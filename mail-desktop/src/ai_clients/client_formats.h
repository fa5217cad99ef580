// The two configuration formats as this program reads and edits them: the
// JSON file with an "mcpServers" object and the TOML file with one
// `mcp_servers` table per server. Everything of the file that is not the
// program's entry comes out as it went in.
#pragma once

#include "core/error.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

inline constexpr const char* kServerName = "quillery";
inline constexpr const char* kLegacyServerName = "ostrel";
inline constexpr const char* kDatabaseKey = "QUILLERY_DB_PATH";
inline constexpr const char* kLegacyDatabaseKey = "OSTREL_DB_PATH";

enum class RegistrationMode {
    Connect,     // write or refresh the entry (the user connects the client)
    Disconnect,  // remove the entry
    Migrate,     // at start: move a legacy entry, repoint one whose program is gone
};

// What is read from one entry; never written back as such.
struct ServerEntryInfo {
    std::optional<std::string> command;
    std::optional<std::string> database_path;  // QUILLERY_DB_PATH, else OSTREL_DB_PATH
    bool enabled = true;
};

// One edit of the file: the entry found (under `found_name`, or none) is
// taken out, changed for the mode and put back under the current name.
struct EntryEdit {
    RegistrationMode mode = RegistrationMode::Connect;
    std::optional<std::string> found_name;
    std::string server_path;
    std::string database_path;
    // Migrate of a current-named entry whose program is gone: only its command changes.
    bool command_only = false;
};

Result<std::optional<ServerEntryInfo>> inspect_json_entry(const std::optional<std::string>& bytes,
                                                          std::string_view name);
Result<std::string> edit_json_config(const std::optional<std::string>& bytes, const EntryEdit& edit);

Result<std::optional<ServerEntryInfo>> inspect_toml_entry(const std::optional<std::string>& bytes,
                                                          std::string_view name);
Result<std::string> edit_toml_config(const std::optional<std::string>& bytes, const EntryEdit& edit);

}  // namespace quillery
