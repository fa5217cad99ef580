/*
 * Reads and edits the program's entry in the JSON form of a client configuration. Both public
 * functions begin with parse_client_json, where a missing file counts as an empty object.
 * Inspecting copies a few fields out; editing changes the parsed tree and prints all of it again,
 * so foreign members keep their values while the layout of the text is redone. Nothing here
 * touches the disk: the caller supplies the bytes and writes the result.
 */
#include "ai_clients/client_file.h"
#include "ai_clients/client_formats.h"
#include "core/json.h"

#include <utility>
#include <vector>

namespace quillery {

namespace {

Result<Json> parse_client_json(const std::optional<std::string>& bytes) {
    if (!bytes) return Json::object();
    // Parsing without exceptions: malformed text gives a discarded value. An empty file is
    // malformed as well, unlike a missing one.
    Json root = Json::parse(*bytes, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail(kConfigUnreadable);
    return root;
}

Result<Json*> object_or_unreadable(Json& value) {
    if (!value.is_object()) return fail(kConfigUnreadable);
    return &value;
}

// Takes `key` out of the object; the last member moves into its place, the
// others keep their order.
Json take_out(Json& object, std::string_view key) {
    // Taking b from a, b, c, d leaves a, d, c. An absent key leaves the members as they were and
    // returns null.
    std::vector<std::pair<std::string, Json>> members;
    for (auto& [name, value] : object.items()) members.emplace_back(name, std::move(value));
    Json taken;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first != key) continue;
        taken = std::move(members[i].second);
        // When the taken member is itself the last, it is just popped; the test avoids moving an
        // element onto itself.
        if (i + 1 != members.size()) members[i] = std::move(members.back());
        members.pop_back();
        break;
    }
    object = Json::object();
    for (auto& [name, value] : members) object[name] = std::move(value);
    return taken;
}

std::optional<std::string> string_member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void edit_env(Json& env, const EntryEdit& edit) {
    std::optional<Json> legacy;
    // The legacy key goes in every mode that gets here; only Migrate makes use of its value.
    if (env.contains(kLegacyDatabaseKey)) legacy = take_out(env, kLegacyDatabaseKey);
    if (edit.mode == RegistrationMode::Migrate) {
        // Migrate keeps the database already chosen: a value under the current key wins, then the
        // legacy one under its new name, then this program's path. OSTREL_DB_PATH=/old/db thus
        // becomes QUILLERY_DB_PATH=/old/db. Connect writes this program's path regardless.
        if (env.contains(kDatabaseKey)) return;
        env[kDatabaseKey] = legacy ? std::move(*legacy) : Json(edit.database_path);
        return;
    }
    env[kDatabaseKey] = edit.database_path;
}

Result<void> edit_entry(Json& entry, const EntryEdit& edit) {
    entry["command"] = edit.server_path;
    // A repointed entry keeps its arguments, environment and disabled mark.
    if (edit.command_only) return {};
    entry["args"] = Json::array();
    // Migrate leaves the mark alone, so an entry that was switched off stays off.
    if (edit.mode == RegistrationMode::Connect) entry["disabled"] = false;
    if (!entry.contains("env")) entry["env"] = Json::object();
    auto env = object_or_unreadable(entry["env"]);
    if (!env) return fail(env.error());
    edit_env(**env, edit);
    return {};
}

}  // namespace

Result<std::optional<ServerEntryInfo>> inspect_json_entry(const std::optional<std::string>& bytes,
                                                          std::string_view name) {
    auto root = parse_client_json(bytes);
    if (!root) return fail(root.error());
    const auto servers = root->find("mcpServers");
    if (servers == root->end()) return std::optional<ServerEntryInfo>();
    if (!servers->is_object()) return fail(kConfigUnreadable);
    const auto entry = servers->find(std::string(name));
    if (entry == servers->end()) return std::optional<ServerEntryInfo>();
    ServerEntryInfo info;
    // Something other than an object still counts as present, but without a command. Under the
    // current name, find_server_entry then reports the name as taken.
    if (!entry->is_object()) return std::optional<ServerEntryInfo>(info);
    info.command = string_member(*entry, "command");
    if (const auto env = entry->find("env"); env != entry->end() && env->is_object()) {
        info.database_path = string_member(*env, kDatabaseKey);
        if (!info.database_path) info.database_path = string_member(*env, kLegacyDatabaseKey);
    }
    // A missing or non-boolean mark leaves the entry enabled.
    if (const auto disabled = entry->find("disabled"); disabled != entry->end() && disabled->is_boolean())
        info.enabled = !disabled->get<bool>();
    return std::optional<ServerEntryInfo>(info);
}

Result<std::string> edit_json_config(const std::optional<std::string>& bytes, const EntryEdit& edit) {
    auto root = parse_client_json(bytes);
    if (!root) return fail(root.error());
    if (!root->contains("mcpServers")) (*root)["mcpServers"] = Json::object();
    auto servers = object_or_unreadable((*root)["mcpServers"]);
    if (!servers) return fail(servers.error());
    // The entry is taken out under the name it was found by and put back under kServerName, which
    // is how a legacy entry gets renamed. For Disconnect it is simply not put back.
    Json entry = edit.found_name ? take_out(**servers, *edit.found_name) : Json::object();
    if (edit.mode != RegistrationMode::Disconnect) {
        if (!entry.is_object()) return fail(kConfigUnreadable);
        if (auto edited = edit_entry(entry, edit); !edited) return fail(edited.error());
        (**servers)[kServerName] = std::move(entry);
    }
    // Non-ASCII characters are written as they are, and invalid UTF-8 is replaced where dump would
    // otherwise throw.
    return root->dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace quillery
