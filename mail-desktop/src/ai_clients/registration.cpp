/*
 * Decides whether a client's entry needs an edit and judges the entry that is there. An edit reads
 * the file once, finds the entry under the current or else the legacy name, lets go_on and
 * repoint_at_start decide, and has the JSON or TOML code build the new text. The bytes first read
 * travel along to write_config_with_backup, which refuses the write if the file no longer matches
 * them. The status check shares the reading and finding steps, so both apply the same test of
 * which entry is the program's own.
 */
#include "ai_clients/registration.h"

#include "ai_clients/client_file.h"
#include "core/ascii.h"
#include "core/utf8.h"

#include <array>
#include <vector>

namespace quillery {

namespace {

constexpr std::array<std::string_view, 4> kServerFileNames{"quillery-mcp.exe", "quillery-mcp", "ostrel-mcp.exe",
                                                           "ostrel-mcp"};

// An entry is recognised by the file name of its command, not the folder, so one from an
// installation elsewhere still counts. Both separators are honoured on every platform:
// C:\Apps\quillery-mcp.exe yields quillery-mcp.exe. The match is case-sensitive, and an entry
// without a command is not ours.
bool names_our_server(const std::optional<std::string>& command) {
    if (!command) return false;
    const std::size_t slash = command->find_last_of("/\\");
    const std::string_view name = slash == std::string::npos ? std::string_view(*command)
                                                             : std::string_view(*command).substr(slash + 1);
    for (std::string_view known : kServerFileNames)
        if (name == known) return true;
    return false;
}

// Splits at both separators and drops empty parts and ".", keeping a "/" at the head of a rooted
// path: /a//b/./c/ and /a/b/c give the same parts, a/b/c does not. The disk is not consulted, so
// ".." stays and links are not followed.
std::vector<std::string> path_components(std::string_view path) {
    std::vector<std::string> parts;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) parts.emplace_back("/");
    std::size_t at = 0;
    // `end` is capped at the size, so `at` passes it after the last part: for "a/b", of size 3, it
    // takes the values 0, 2 and 4.
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("/\\", at), path.size());
        std::string part(path.substr(at, end - at));
        if (!part.empty() && part != ".") {
            // Only a drive letter at the head is lower-cased. C:\X equals c:\X, but not c:\x.
            if (parts.size() <= 1 && part.size() == 2 && part[1] == ':') part = ascii::to_lower(part);
            parts.push_back(std::move(part));
        }
        at = end + 1;
    }
    return parts;
}

bool go_on(RegistrationMode mode, const std::optional<FoundEntry>& found) {
    // A legacy entry calls for an edit in every mode: Connect and Migrate rename it, Disconnect
    // removes it.
    if (found && found->name == kLegacyServerName) return true;
    switch (mode) {
        case RegistrationMode::Connect: return true;
        case RegistrationMode::Disconnect: return found.has_value();
        case RegistrationMode::Migrate: return false;
    }
    return false;
}

// At start, an entry of ours whose program is gone (an old installation
// folder) follows this one; one that starts an existing program was put
// there on purpose and stays.
bool repoint_at_start(const std::optional<FoundEntry>& found, const std::filesystem::path& server) {
    return found && found->name == kServerName && found->info.command &&
           !same_path(*found->info.command, server.string()) &&
           !server_program_present(std::filesystem::path(*found->info.command));
}

}  // namespace

Result<std::optional<ServerEntryInfo>> inspect_server_entry(AiClient client, const std::optional<std::string>& bytes,
                                                            std::string_view name) {
    return client == AiClient::Claude ? inspect_json_entry(bytes, name) : inspect_toml_entry(bytes, name);
}

Result<std::optional<FoundEntry>> find_server_entry(AiClient client, const std::optional<std::string>& bytes) {
    auto current = inspect_server_entry(client, bytes, kServerName);
    if (!current) return fail(current.error());
    if (*current) {
        // Another program's entry under the current name is an error and is never overwritten.
        // Under the legacy name, below, it is passed over as if absent.
        if (!names_our_server((*current)->command)) return fail(kNameTaken);
        return std::optional<FoundEntry>(FoundEntry{kServerName, **current});
    }
    auto legacy = inspect_server_entry(client, bytes, kLegacyServerName);
    if (!legacy) return fail(legacy.error());
    if (*legacy && names_our_server((*legacy)->command))
        return std::optional<FoundEntry>(FoundEntry{kLegacyServerName, **legacy});
    return std::optional<FoundEntry>();
}

Result<void> apply_registration(AiClient client, const std::filesystem::path& config,
                                const std::optional<std::filesystem::path>& server,
                                const std::filesystem::path& database, RegistrationMode mode) {
    // Disconnect skips these tests, so an entry can still be removed after the server program is
    // gone. With a known path but no program there, Migrate ends quietly while Connect fails.
    if (mode != RegistrationMode::Disconnect) {
        if (!server) return fail(kServerMissing);
        if (!server_program_present(*server)) {
            if (mode == RegistrationMode::Migrate) return {};
            return fail(kServerMissing);
        }
    }
    auto bytes = read_client_config(config);
    if (!bytes) return fail(bytes.error());
    auto found = find_server_entry(client, *bytes);
    if (!found) return fail(found.error());
    // go_on refuses Migrate for an entry under the current name, so the one that has to be
    // repointed is let through by this flag.
    const bool command_only = mode == RegistrationMode::Migrate && server && repoint_at_start(*found, *server);
    // Leaving here means that neither the configuration nor its backup is written.
    if (!go_on(mode, *found) && !command_only) return {};

    EntryEdit edit{.mode = mode,
                   .found_name = *found ? std::optional<std::string>((*found)->name) : std::nullopt,
                   .server_path = server ? server->string() : std::string(),
                   .database_path = database.string(),
                   .command_only = command_only};
    // JSON and TOML text is UTF-8, so a path that is not valid UTF-8 is refused before the edit
    // begins.
    if (!is_valid_utf8(edit.server_path) || !is_valid_utf8(edit.database_path)) return fail(kInvalidPath);
    auto text = client == AiClient::Claude ? edit_json_config(*bytes, edit) : edit_toml_config(*bytes, edit);
    if (!text) return fail(text.error());
    return write_config_with_backup(config, *bytes, *text);
}

Result<RegistrationStatus> read_registration_status(AiClient client, const std::filesystem::path& config,
                                                    const std::optional<std::filesystem::path>& server,
                                                    const std::filesystem::path& database) {
    auto bytes = read_client_config(config);
    if (!bytes) return fail(bytes.error());
    auto found = find_server_entry(client, *bytes);
    if (!found) return fail(found.error());
    // No file, or a file without an entry of ours, is a plain "not configured" and not an error.
    if (!*found) return RegistrationStatus{};
    const ServerEntryInfo& info = (*found)->info;
    // Current means that the client would start this installation's server on this database. An
    // entry for /old/quillery-mcp, with the server now at /new/quillery-mcp, is configured but not
    // current; so is one that is disabled, legacy-named or without a database path.
    const bool current = info.enabled && (*found)->name == kServerName && server && info.command &&
                         same_path(*info.command, server->string()) && info.database_path &&
                         same_path(*info.database_path, database.string());
    return RegistrationStatus{.configured = true, .current = current};
}

bool same_path(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

}  // namespace quillery
