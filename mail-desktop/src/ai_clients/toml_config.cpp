/*
 * Reads the program's entry from a client's TOML configuration and edits it in place, leaving the
 * rest of the user's text as written. An edit parses the bytes, finds `mcp_servers` and the entry,
 * then removes, adds or changes it by collecting splices. The splices refer to offsets in the
 * original text and are applied together at the end, so one step does not shift the positions
 * another relies on. TOML lets a table stand under a header, in dotted keys or inline, and the
 * editing helpers branch on that form. The edited text is parsed again before it is returned.
 */
#include "ai_clients/client_file.h"
#include "ai_clients/client_formats.h"
#include "ai_clients/toml_text.h"

#include <algorithm>

namespace quillery {

namespace {

const char* const kServersKey = "mcp_servers";

// A key to set to a value's TOML text, or to remove (no text).
struct KeyChange {
    std::string key;
    // Written into the file as it stands, so a string has to be quoted with toml_quoted before it
    // gets here.
    std::optional<std::string> value;
};
using Changes = std::vector<KeyChange>;

// Absent bytes are parsed as an empty document, so an entry can be added where there was no text
// at all.
Result<TomlText> parse_client_toml(const std::optional<std::string>& bytes) {
    return TomlText::parse(bytes ? *bytes : std::string());
}

// Walks the table because callers need the key itself: its source position tells where the name is
// written, which the value does not. The pointer refers into the parsed tree and must not outlive
// the document.
const toml::key* key_of(const toml::table& table, std::string_view name) {
    for (auto&& [key, value] : table)
        if (key.str() == name) return &key;
    return nullptr;
}

// A value of another type counts as absent, not as an error: `command = 5` reads as no command.
std::optional<std::string> item_as_string(const toml::node* node) {
    if (node == nullptr || !node->is_string()) return std::nullopt;
    return std::string(node->as_string()->get());
}

// A null node fails as well, so a caller that accepts a missing table has to test for it first.
Result<const toml::table*> table_like_or_unreadable(const toml::node* node) {
    if (node == nullptr || !node->is_table()) return fail(kConfigUnreadable);
    return node->as_table();
}

// Parts that are not bare keys are quoted: the path `mcp_servers`, `a.b` gives
// `[mcp_servers."a.b"]`, where an unquoted dot would name a deeper table.
std::string header_text(const std::vector<std::string>& path, bool array_element) {
    std::string out = array_element ? "[[" : "[";
    for (std::size_t i = 0; i < path.size(); ++i) out += (i ? "." : "") + toml_key(path[i]);
    return out + (array_element ? "]]" : "]");
}

// Declared ahead because member_text and inline_text call each other when dotted keys nest inside
// an inline table.
std::string inline_text(const TomlText& doc, const toml::table* table, const Changes& changes);

// A member of an inline table as its own text; one given by dotted keys
// ("a.b = 1") has no text of its own end to end and is written as "a = { b = 1 }".
std::string member_text(const TomlText& doc, const toml::key& key, const toml::node& value) {
    const toml::table* sub = value.as_table();
    if (sub == nullptr || sub->is_inline()) return std::string(doc.member_text(key, value));
    const std::size_t begin = doc.offset(key.source().begin);
    return std::string(doc.text().substr(begin, doc.offset(key.source().end) - begin)) + " = " +
           inline_text(doc, sub, {});
}

// An inline table written again from its members' own text with the changes
// made: members keep their order, new ones go last.
std::string inline_text(const TomlText& doc, const toml::table* table, const Changes& changes) {
    // Members are paired with the offset of their key and sorted by it below, because walking the
    // table need not follow the order in the file.
    std::vector<std::pair<std::size_t, std::string>> members;
    std::vector<std::string> seen;
    if (table != nullptr) {
        for (auto&& [key, value] : *table) {
            const auto change = std::find_if(changes.begin(), changes.end(),
                                             [&](const KeyChange& c) { return c.key == key.str(); });
            const std::size_t at = doc.offset(key.source().begin);
            if (change == changes.end()) {
                members.emplace_back(at, member_text(doc, key, value));
                continue;
            }
            // Remembered so that the last loop does not add a replaced key a second time. Setting
            // `command` to "b" and a new `args` to [] in `{ command = "a", x = 1 }` gives `{
            // command = "b", x = 1, args = [] }`.
            seen.push_back(change->key);
            if (change->value) {
                const std::size_t key_end = doc.offset(key.source().end);
                members.emplace_back(at, std::string(doc.text().substr(at, key_end - at)) + " = " + *change->value);
            }
        }
    }
    std::sort(members.begin(), members.end());
    // Has to run after the sort: the offset 0 given to new members is a placeholder that sorting
    // would move to the front.
    for (const KeyChange& change : changes)
        if (change.value && std::find(seen.begin(), seen.end(), change.key) == seen.end())
            members.emplace_back(0, toml_key(change.key) + " = " + *change.value);
    // Removing the last member still has to leave a value behind the key, so an empty table is
    // written.
    if (members.empty()) return "{}";
    std::string out = "{ ";
    for (std::size_t i = 0; i < members.size(); ++i) out += (i ? ", " : "") + members[i].second;
    return out + " }";
}

// Where the new keys of a table written line by line go, and the dotted
// path each is written with (none under a header).
struct NewKeys {
    std::size_t at;
    std::string prefix;
};

// Changes without a value give no line. Every line ends with the document's own line break, so the
// result belongs at a line start. With the prefix `env.`, a key K is written as `env.K = ...`.
std::string key_lines(const TomlText& doc, const Changes& changes, std::string_view prefix = {}) {
    std::string out;
    for (const KeyChange& change : changes)
        if (change.value) out += std::string(prefix) + toml_key(change.key) + " = " + *change.value + doc.newline();
    return out;
}

// Inserts whole lines at a line start; at the end of a text whose last line
// has no line break, a break goes first.
void insert_lines(const TomlText& doc, std::size_t at, std::string lines, TextSplices& out) {
    if (lines.empty()) return;
    // Without this break the first new line would continue the last old one, and two key/value
    // pairs on one line are not valid TOML.
    if (at == doc.text().size() && !doc.text().empty() && doc.text().back() != '\n') lines = doc.newline() + lines;
    out.insert(at, std::move(lines));
}

// Changes the keys of a table written under its own header or with dotted
// keys, line by line.
Result<void> change_lines(const TomlText& doc, const toml::table& table, const Changes& changes,
                          const NewKeys& new_keys, TextSplices& out) {
    // Keys the table lacks are gathered and inserted as one block, in the order of the changes.
    // The removal of a missing key lands here too and is dropped by key_lines.
    Changes added;
    for (const KeyChange& change : changes) {
        const toml::key* key = key_of(table, change.key);
        if (key == nullptr) {
            added.push_back(change);
            continue;
        }
        const toml::node& value = *table.get(change.key);
        // A key that names a table under its own header or made by dotted keys has no single value
        // text to replace, so the edit stops with an error.
        if (!doc.written_inline(*key, value)) return fail(kConfigUnreadable);
        if (change.value) {
            out.replace(doc.begin_of(value), doc.end_of(value), *change.value);
        } else {
            // Takes the whole lines of the pair, including a comment behind the value, so no empty
            // line remains.
            const auto [begin, end] = doc.key_value_lines(*key, value);
            out.replace(begin, end, "");
        }
    }
    insert_lines(doc, new_keys.at, key_lines(doc, added, new_keys.prefix), out);
    return {};
}

// content_end lies after the table's last value and before the next header, so keys inserted there
// still belong to this table.
NewKeys under_header(const TomlText& doc, const toml::table& table) { return {doc.content_end(table), ""}; }

// The path written before a dotted key, with the entry's name in it (the
// key `entry_depth` tables up, when the entry is part of the path) made the
// program's current one.
std::string path_with_current_name(const TomlText& doc, const toml::key& key, std::optional<std::size_t> entry_depth) {
    const std::string prefix = doc.dotted_prefix(key);
    const auto keys = doc.prefix_keys(key);
    if (!entry_depth || keys.size() <= *entry_depth) return prefix;
    // prefix_keys gives offsets in the whole document; subtracting `first`, where the prefix
    // begins, turns them into offsets in the prefix. In `mcp_servers.ostrel.command` the path
    // holds two keys, and depth 0 picks index 2 - 1 - 0 = 1, `ostrel`. In
    // `mcp_servers.ostrel.env.K` it holds three, and depth 1 picks index 1 again.
    const std::size_t first = doc.offset(key.source().begin) - prefix.size();
    const auto [begin, end] = keys[keys.size() - 1 - *entry_depth];
    return prefix.substr(0, begin - first) + kServerName + prefix.substr(end - first);
}

// New keys of a dotted table go after its last line, with the path its own
// keys are written with; `fallback` when it has no key of its own.
std::optional<NewKeys> after_dotted(const TomlText& doc, const toml::table& table, std::optional<std::size_t> entry_depth,
                                    std::optional<std::string> fallback) {
    // Depth 0 is a key directly in this table, so the path before it is the table's own. A deeper
    // line would bring further names, such as `env.`, into the prefix.
    for (const TomlText::DottedLine& line : doc.dotted_lines(table))
        if (line.depth == 0) return NewKeys{doc.dotted_end(table), path_with_current_name(doc, *line.key, entry_depth)};
    if (!fallback) return std::nullopt;
    return NewKeys{doc.dotted_end(table), *fallback};
}

// The order here is the order in which missing keys are written. `command` is always set, and
// `args` is emptied unless the edit is command-only. Only Connect sets `enabled`, so in the other
// modes an entry the user has switched off stays off.
Changes entry_changes(const EntryEdit& edit) {
    Changes changes{{"command", toml_quoted(edit.server_path)}};
    if (edit.command_only) return changes;
    if (edit.mode == RegistrationMode::Connect) changes.push_back({"enabled", "true"});
    changes.push_back({"args", "[]"});
    return changes;
}

// A legacy key is removed whenever it is present. Migrate then leaves an existing database key
// alone; without one it carries over the legacy path, or uses edit.database_path when the legacy
// value is missing or not a string. The other modes write edit.database_path regardless of what
// was there.
Changes env_changes(const toml::table* env, const EntryEdit& edit) {
    Changes changes;
    std::optional<std::string> legacy;
    if (env != nullptr && env->contains(kLegacyDatabaseKey)) {
        legacy = item_as_string(env->get(kLegacyDatabaseKey));
        changes.push_back({kLegacyDatabaseKey, std::nullopt});
    }
    const bool migrate = edit.mode == RegistrationMode::Migrate;
    if (migrate && env != nullptr && env->contains(kDatabaseKey)) return changes;
    changes.push_back({kDatabaseKey, toml_quoted(migrate && legacy ? *legacy : edit.database_path)});
    return changes;
}

// Begins with a line break, so a block inserted at a line start has a blank line above its header.
// The `env` section follows the entry's own keys, since a key written after its header would
// belong to `env`.
std::string new_entry_block(const TomlText& doc, const std::vector<std::string>& entry_path, const EntryEdit& edit) {
    const std::string& nl = doc.newline();
    std::vector<std::string> env_path = entry_path;
    env_path.emplace_back("env");
    return nl + header_text(entry_path, false) + nl + key_lines(doc, entry_changes(edit)) + nl +
           header_text(env_path, false) + nl + key_lines(doc, env_changes(nullptr, edit));
}

Result<void> add_entry(const TomlText& doc, const toml::table* servers, const EntryEdit& edit, TextSplices& out) {
    const std::vector<std::string> entry_path{kServersKey, kServerName};
    if (servers == nullptr) {
        // The leading blank line is left out for an empty text, so a new file begins with
        // `[mcp_servers]`.
        std::string block = doc.text().empty() ? std::string() : doc.newline();
        block += header_text({kServersKey}, false) + doc.newline() + new_entry_block(doc, entry_path, edit);
        insert_lines(doc, doc.text().size(), std::move(block), out);
        return {};
    }
    // TOML does not let a header extend an inline table, so the entry becomes its last member, or
    // replaces a member of that name, and the whole value is written again.
    if (servers->is_inline()) {
        Changes with_env = entry_changes(edit);
        with_env.push_back({"env", inline_text(doc, nullptr, env_changes(nullptr, edit))});
        out.replace(doc.begin_of(*servers), doc.end_of(*servers),
                    inline_text(doc, servers, Changes{KeyChange{kServerName, inline_text(doc, nullptr, with_env)}}));
        return {};
    }
    const auto headers = doc.headers_under({kServersKey});
    // After the last section below `mcp_servers`, so the entry stands beside the other servers.
    // Without such a header the end of the text is used, where no later key line can fall under
    // the new headers.
    const std::size_t at = headers.empty() ? doc.text().size() : doc.content_end(*headers.back().table);
    insert_lines(doc, at, new_entry_block(doc, entry_path, edit), out);
    return {};
}

void remove_entry(const TomlText& doc, const toml::table& servers, const toml::key& key, const toml::table& entry,
                  TextSplices& out) {
    // Rewriting the whole inline table keeps the commas between the remaining members right.
    if (servers.is_inline()) {
        out.replace(doc.begin_of(servers), doc.end_of(servers), inline_text(doc, &servers, Changes{KeyChange{std::string(key.str()), std::nullopt}}));
        return;
    }
    const TomlTableForm form = doc.form(entry);
    if (form == TomlTableForm::Inline) {
        const auto [begin, end] = doc.key_value_lines(key, entry);
        out.replace(begin, end, "");
        return;
    }
    // No return after these lines: a dotted entry may also have sub-tables under headers, which
    // the loop below removes. That loop also serves entries with a header and those named only by
    // sub-table headers.
    if (form == TomlTableForm::Dotted) {
        for (const TomlText::DottedLine& line : doc.dotted_lines(entry)) {
            const auto [begin, end] = doc.key_value_lines(*line.key, *line.value);
            out.replace(begin, end, "");
        }
    }
    for (const TomlText::Header& header : doc.headers_under({kServersKey, std::string(key.str())})) {
        // A section ends after its last value, so comments standing between that value and the
        // next header stay in the file.
        auto [begin, end] = doc.section(*header.table);
        // One blank line that set the section apart goes with it.
        if (begin > 0 && doc.blank_line_at(doc.line_start(begin - 1)))
            begin = doc.line_start(begin - 1);
        else if (doc.blank_line_at(end))
            end = doc.next_line(end);
        out.replace(begin, end, "");
    }
}

// Uses offsets of the original text, like change_entry, whose splices are added before these.
// Where that edit removes a whole dotted line, the rename inside the line falls within the removed
// range and TextSplices::apply drops it.
void rename_entry(const TomlText& doc, const toml::key& key, const toml::table& entry, TextSplices& out) {
    const TomlTableForm form = doc.form(entry);
    if (form == TomlTableForm::Inline) {
        out.replace(doc.offset(key.source().begin), doc.offset(key.source().end), kServerName);
        return;
    }
    if (form == TomlTableForm::Dotted) {
        // Every line names the entry in its path, `depth` keys before its own.
        for (const TomlText::DottedLine& line : doc.dotted_lines(entry)) {
            const auto keys = doc.prefix_keys(*line.key);
            // The path is too short to hold the entry's name, so there is nothing to rename on
            // this line.
            if (keys.size() <= line.depth) continue;
            const auto [begin, end] = keys[keys.size() - 1 - line.depth];
            out.replace(begin, end, kServerName);
        }
    }
    for (TomlText::Header header : doc.headers_under({kServersKey, std::string(key.str())})) {
        // headers_under matched two leading names, so index 1 exists and is the entry.
        // `[mcp_servers.ostrel.env]` becomes `[mcp_servers.quillery.env]`, with the names after
        // the entry kept.
        header.path[1] = kServerName;
        out.replace(doc.begin_of(*header.table), doc.end_of(*header.table),
                    header_text(header.path, header.array_element));
    }
}

// A null table with success means that there is no `env`, or that a command-only edit leaves it
// alone. An `env` of another type is an error.
Result<const toml::table*> entry_env(const toml::table& entry, const EntryEdit& edit) {
    const toml::node* env_node = entry.get("env");
    if (env_node == nullptr || edit.command_only) return nullptr;
    return table_like_or_unreadable(env_node);
}

// The entry written as an inline table, with the mode's changes made.
Result<std::string> entry_inline_text(const TomlText& doc, const toml::table& entry, const EntryEdit& edit) {
    auto env = entry_env(entry, edit);
    if (!env) return fail(env.error());
    Changes changes = entry_changes(edit);
    if (!edit.command_only) changes.push_back({"env", inline_text(doc, *env, env_changes(*env, edit))});
    return inline_text(doc, &entry, changes);
}

// An entry given by dotted keys inside an inline `mcp_servers` has no text
// of its own end to end: the inline table is written again around it.
Result<void> change_entry_in_inline_servers(const TomlText& doc, const toml::table& servers, const toml::table& entry,
                                            const EntryEdit& edit, TextSplices& out) {
    auto text = entry_inline_text(doc, entry, edit);
    if (!text) return fail(text.error());
    Changes changes{{kServerName, *text}};
    // inline_text keeps a member's place only when its key matches, so an entry under the legacy
    // name is dropped and written again as the last member. One already under the current name
    // stays where it is.
    if (*edit.found_name != kServerName) changes.insert(changes.begin(), {*edit.found_name, std::nullopt});
    out.replace(doc.begin_of(servers), doc.end_of(servers), inline_text(doc, &servers, changes));
    return {};
}

// Changes the entry under whatever name it has now; edit_toml_config adds the rename afterwards.
// On an error some splices may already be in `out`, and the caller then returns without applying
// them.
Result<void> change_entry(const TomlText& doc, const toml::table& entry, const EntryEdit& edit, TextSplices& out) {
    auto env_table = entry_env(entry, edit);
    if (!env_table) return fail(env_table.error());
    const toml::table* env = *env_table;
    const TomlTableForm form = doc.form(entry);
    if (form == TomlTableForm::Inline) {
        auto text = entry_inline_text(doc, entry, edit);
        if (!text) return fail(text.error());
        out.replace(doc.begin_of(entry), doc.end_of(entry), *text);
        return {};
    }
    std::optional<NewKeys> entry_keys;
    if (form == TomlTableForm::Header) entry_keys = under_header(doc, entry);
    if (form == TomlTableForm::Dotted) entry_keys = after_dotted(doc, entry, 0, std::nullopt);
    // Reached by an entry named only by sub-table headers, and by a dotted entry without a direct
    // key of its own: neither shows where and with what path new keys should be written.
    if (!entry_keys) return fail(kConfigUnreadable);
    if (auto body = change_lines(doc, entry, entry_changes(edit), *entry_keys, out); !body) return body;
    if (edit.command_only) return {};
    if (env == nullptr) {
        if (form == TomlTableForm::Dotted) {
            insert_lines(doc, entry_keys->at, key_lines(doc, env_changes(nullptr, edit), entry_keys->prefix + "env."),
                         out);
            return {};
        }
        // Written with the current name at once, because rename_entry rewrites headers of the
        // original text and does not see this new one.
        std::vector<std::string> env_path{kServersKey, kServerName, "env"};
        // This is the same offset at which the entry's new keys were inserted. Insertions at one
        // place keep the order of adding, so the keys have to be added first, or they would land
        // below the `env` header.
        insert_lines(doc, doc.content_end(entry),
                     doc.newline() + header_text(env_path, false) + doc.newline() +
                         key_lines(doc, env_changes(nullptr, edit)),
                     out);
        return {};
    }
    switch (doc.form(*env)) {
        case TomlTableForm::Header: return change_lines(doc, *env, env_changes(env, edit), under_header(doc, *env), out);
        case TomlTableForm::Dotted: {
            const bool dotted_entry = form == TomlTableForm::Dotted;
            // In a dotted entry the name stands one key above `env`, hence depth 1. Under an entry
            // header the path starts at `env` and holds no name to update. A fallback is given in
            // both cases, so the result is always set and can be dereferenced below.
            const auto env_keys = after_dotted(doc, *env, dotted_entry ? std::optional<std::size_t>(1) : std::nullopt,
                                               dotted_entry ? entry_keys->prefix + "env." : "env.");
            return change_lines(doc, *env, env_changes(env, edit), *env_keys, out);
        }
        case TomlTableForm::Inline:
            if (!doc.written_inline(*key_of(entry, "env"), *env)) return fail(kConfigUnreadable);
            out.replace(doc.begin_of(*env), doc.end_of(*env), inline_text(doc, env, env_changes(env, edit)));
            return {};
        case TomlTableForm::Implicit: break;
    }
    return fail(kConfigUnreadable);
}

}  // namespace

// A missing `mcp_servers` or a missing entry is an empty result, not an error; text that does not
// parse, or either of them not being a table, is one.
Result<std::optional<ServerEntryInfo>> inspect_toml_entry(const std::optional<std::string>& bytes,
                                                          std::string_view name) {
    auto doc = parse_client_toml(bytes);
    if (!doc) return fail(doc.error());
    const toml::node* servers_node = doc->root().get(kServersKey);
    if (servers_node == nullptr) return std::optional<ServerEntryInfo>();
    auto servers = table_like_or_unreadable(servers_node);
    if (!servers) return fail(servers.error());
    const toml::node* entry_node = (*servers)->get(name);
    if (entry_node == nullptr) return std::optional<ServerEntryInfo>();
    auto entry = table_like_or_unreadable(entry_node);
    if (!entry) return fail(entry.error());
    ServerEntryInfo info;
    info.command = item_as_string((*entry)->get("command"));
    if (const toml::table* env = (*entry)->get_as<toml::table>("env")) {
        // The current key wins, and the legacy one is read when the current one is missing or not
        // a string.
        info.database_path = item_as_string(env->get(kDatabaseKey));
        if (!info.database_path) info.database_path = item_as_string(env->get(kLegacyDatabaseKey));
    }
    // A missing or non-boolean `enabled` leaves the default of ServerEntryInfo in place.
    if (const auto* enabled = (*entry)->get_as<bool>("enabled")) info.enabled = enabled->get();
    return std::optional<ServerEntryInfo>(info);
}

// `found_name` has to come from these same bytes: when `mcp_servers` exists but lacks that name,
// the lookup gives null and the edit fails instead of adding an entry.
Result<std::string> edit_toml_config(const std::optional<std::string>& bytes, const EntryEdit& edit) {
    auto doc = parse_client_toml(bytes);
    if (!doc) return fail(doc.error());
    const toml::table* servers = nullptr;
    if (const toml::node* node = doc->root().get(kServersKey)) {
        auto table = table_like_or_unreadable(node);
        if (!table) return fail(table.error());
        servers = *table;
    }
    TextSplices out;
    const toml::table* entry = nullptr;
    const toml::key* entry_key = nullptr;
    if (edit.found_name && servers != nullptr) {
        entry_key = key_of(*servers, *edit.found_name);
        auto table = table_like_or_unreadable(servers->get(*edit.found_name));
        if (!table) return fail(table.error());
        entry = *table;
    }
    if (edit.mode == RegistrationMode::Disconnect) {
        // Without an entry no splice is added, and the text comes back unchanged.
        if (entry != nullptr) remove_entry(*doc, *servers, *entry_key, *entry, out);
    } else if (entry == nullptr) {
        if (auto added = add_entry(*doc, servers, edit, out); !added) return fail(added.error());
    } else if (servers->is_inline() && doc->form(*entry) != TomlTableForm::Inline) {
        if (auto changed = change_entry_in_inline_servers(*doc, *servers, *entry, edit, out); !changed)
            return fail(changed.error());
    } else {
        if (auto changed = change_entry(*doc, *entry, edit, out); !changed) return fail(changed.error());
        // Needed only on this path: a new entry and one rewritten with its inline `mcp_servers`
        // already carry the current name.
        if (entry_key->str() != kServerName) rename_entry(*doc, *entry_key, *entry, out);
    }
    std::string edited = out.apply(doc->text());
    // Whatever form the file took, a text that no longer reads as TOML is never written.
    if (!TomlText::parse(edited)) return fail(kConfigUnreadable);
    return edited;
}

}  // namespace quillery
