/*
 * Builds the list of tools offered to agents, each with a description, a JSON schema for its
 * arguments and behaviour hints. Small helpers make the schema pieces, make_tool wraps them into
 * one entry, and build_tool_catalogue puts the entries together once for tool_catalogue to keep.
 * The same schemas are used by dispatch_tool, which looks an entry up with find_catalogue_tool and
 * validates the arguments against it, so a changed bound here changes what handlers can receive.
 */
#include "lib/tool_catalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "models/folder.h"

namespace quillery::mcp {
namespace {

// Decides the readOnlyHint in make_tool. The array size is written out, so adding a name means
// raising it too.
constexpr std::array<std::string_view, 6> kWritingTools = {"create_draft", "mark_triaged", "create_label",
                                                          "label_messages", "create_task", "update_task"};

// A minimum of 0 is the schema default and is left out: (0, 10) gives only maxLength 10, while (1,
// 512) gives both bounds.
Json string_schema(std::int64_t min_length, std::int64_t max_length) {
    Json schema = {{"type", "string"}};
    if (min_length > 0) schema["minLength"] = min_length;
    schema["maxLength"] = max_length;
    return schema;
}

Json enum_schema(std::span<const std::string_view> values) {
    Json schema = {{"type", "string"}};
    schema["enum"] = Json::array();
    for (auto value : values) schema["enum"].push_back(value);
    return schema;
}

// Lets callers write the words in braces. The span points at the list's temporary array, which
// lives until the call ends, and by then the words have been copied into the JSON.
Json enum_schema(std::initializer_list<std::string_view> values) {
    return enum_schema(std::span<const std::string_view>(values.begin(), values.size()));
}

Json integer_schema(std::int64_t minimum, std::int64_t maximum) {
    // A braced list of name and value pairs becomes a JSON object. Both bounds are inclusive.
    return {{"type", "integer"}, {"minimum", minimum}, {"maximum", maximum}};
}

Json boolean_schema() { return {{"type", "boolean"}}; }

// Follows string_schema: a minimum of 0 is omitted and the maximum is always written.
Json array_schema(Json items, std::int64_t min_items, std::int64_t max_items) {
    Json schema = {{"type", "array"}, {"items", std::move(items)}};
    if (min_items > 0) schema["minItems"] = min_items;
    schema["maxItems"] = max_items;
    return schema;
}

// An ordered property object from (name, schema) pairs.
Json properties(std::initializer_list<std::pair<std::string_view, const Json&>> entries) {
    Json object = Json::object();
    // The pairs hold references, and some point at temporaries built in the argument list. Copying
    // each schema here, before the call's full expression ends, is what makes that valid.
    for (const auto& [name, schema] : entries) object[std::string(name)] = schema;
    return object;
}

}  // namespace

// Every name in required should also be a key of props, since additionalProperties is false and an
// argument outside props is not accepted.
Json make_tool(std::string_view name, std::string_view description, Json props,
               const std::vector<std::string>& required) {
    Json tool = Json::object();
    tool["name"] = name;
    tool["description"] = description;
    Json schema = Json::object();
    schema["type"] = "object";
    schema["properties"] = std::move(props);
    schema["required"] = required;
    schema["additionalProperties"] = false;
    tool["inputSchema"] = std::move(schema);
    // A tool missing from kWritingTools is announced as read-only. The hint informs clients; the
    // permission itself is checked in dispatch_tool.
    const bool writes = std::ranges::find(kWritingTools, name) != kWritingTools.end();
    tool["annotations"] = {{"readOnlyHint", !writes}, {"destructiveHint", false}, {"openWorldHint", false}};
    return tool;
}

namespace {

Json build_tool_catalogue() {
    // The schemas below are shared building blocks. properties() copies them into each tool, so
    // changing one changes every tool that names it.
    const Json id = string_schema(1, 512);
    const Json text = string_schema(1, 1000);
    const Json long_text = string_schema(0, 100000);
    const Json limit100 = integer_schema(1, 100);
    const Json labels = array_schema(string_schema(1, 100), 0, 3);
    const Json priority = enum_schema({"low", "normal", "high", "urgent"});
    const Json status = enum_schema({"todo", "doing", "waiting", "done"});
    // The minimum of 0 lets an empty text through, which update_task uses to remove a date. Ten is
    // the length of YYYY-MM-DD; the form itself is checked by parse_due_date.
    const Json due_date = string_schema(0, 10);
    const Json label_refs = array_schema(string_schema(1, 512), 0, 10);
    // At least one id is needed, so a batch tool is not called with nothing to do.
    const Json message_ids = array_schema(string_schema(1, 512), 1, 100);
    const Json flag = boolean_schema();

    Json tools = Json::array();
    // Json::object() is spelled out for a tool without arguments, because an empty Json would be
    // null and "properties" must be an object.
    tools.push_back(make_tool("list_accounts", "Elenca gli account consentiti con il numero di non lette.",
                              Json::object(), {}));
    tools.push_back(make_tool(
        "list_messages",
        "Elenca i messaggi recenti di una cartella (default inbox) o, con label e senza folder, di un'etichetta in "
        "tutte le cartelle.",
        properties({{"account_id", id},
                    {"folder", enum_schema(folder_role_names())},
                    {"label", id},
                    {"unread_only", flag},
                    {"limit", limit100}}),
        {}));
    // The query uses text, so it needs at least one character.
    tools.push_back(make_tool("search_messages", "Ricerca su oggetto, mittente e testo.",
                              properties({{"query", text}, {"account_id", id}, {"limit", limit100}}), {"query"}));
    tools.push_back(make_tool("read_message", "Legge un messaggio e opzionalmente la conversazione consentita.",
                              properties({{"message_id", id}, {"include_thread", flag}}), {"message_id"}));
    tools.push_back(make_tool("awaiting_reply", "Messaggi in arrivo senza risposta.",
                              properties({{"days", integer_schema(1, 60)}}), {}));
    tools.push_back(make_tool("get_writing_style", "Stile di scrittura da consultare prima di preparare una bozza.",
                              properties({{"recipient", id}}), {}));
    // Subject and body are required but use long_text, so they may be empty strings; the recipient
    // may not.
    tools.push_back(make_tool("create_draft", "Salva una bozza proposta che l'utente rivede e invia dall'app.",
                              properties({{"account_id", id},
                                          {"to", text},
                                          {"cc", long_text},
                                          {"subject", long_text},
                                          {"body", long_text},
                                          {"in_reply_to_message_id", id}}),
                              {"account_id", "to", "subject", "body"}));
    // The handler's default of 30 applies when limit is absent and lies inside the 1 to 100
    // allowed here.
    tools.push_back(make_tool("list_tasks", "Elenca i to-do consentiti ordinati per priorità calcolata.",
                              properties({{"status", status}, {"limit", limit100}}), {}));
    // The limit stops at 30 instead of 100, as each result carries a text excerpt of up to 3000
    // characters. The handler's defaults of 7 days and 15 messages fit these ranges.
    tools.push_back(make_tool("messages_to_triage", "Email recenti non ancora esaminate per estrarre to-do.",
                              properties({{"days", integer_schema(1, 30)}, {"limit", integer_schema(1, 30)}}), {}));
    // Only the title is required by the schema. The handler also demands message_id when the
    // policy limits the accounts, a rule that depends on the policy and so cannot be stated here.
    tools.push_back(make_tool("create_task", "Crea un'azione concreta nella bacheca.",
                              properties({{"title", text},
                                          {"notes", long_text},
                                          {"labels", labels},
                                          {"priority", priority},
                                          {"due_date", due_date},
                                          {"estimated_minutes", integer_schema(1, 480)},
                                          {"message_id", id}}),
                              {"title"}));
    // Everything but task_id is optional, matching the handler, which keeps what is not sent.
    // Estimated minutes and the source message are not listed, so they cannot be changed through
    // this tool.
    tools.push_back(make_tool("update_task", "Aggiorna un to-do consentito; due_date vuota rimuove la scadenza.",
                              properties({{"task_id", id},
                                          {"status", status},
                                          {"title", text},
                                          {"notes", long_text},
                                          {"labels", labels},
                                          {"priority", priority},
                                          {"due_date", due_date}}),
                              {"task_id"}));
    tools.push_back(make_tool("list_labels",
                              "Elenca le etichette dell'utente con descrizione e numero di email consentite.",
                              Json::object(), {}));
    tools.push_back(make_tool(
        "messages_to_label", "Email ricevute di recente ancora senza etichetta, con un estratto del testo.",
        properties({{"days", integer_schema(1, 90)}, {"account_id", id}, {"limit", integer_schema(1, 50)}}), {}));
    // The colour must be one of the listed values, spelled exactly as here, since an enum compares
    // whole strings.
    tools.push_back(make_tool(
        "create_label", "Crea un'etichetta (se esiste già con lo stesso nome restituisce quella).",
        properties({{"name", string_schema(1, 60)},
                    {"description", string_schema(0, 500)},
                    {"color", enum_schema({"#4C6FFF", "#34A181", "#F2994A", "#E5484D", "#B15CF0", "#0EA5B7",
                                           "#D6409F", "#8E8E98"})}}),
        {"name"}));
    // Neither add nor remove is required, so the schema accepts a call with just one of them or
    // with neither.
    tools.push_back(make_tool("label_messages", "Aggiunge o toglie etichette (per nome o id) a email consentite.",
                              properties({{"message_ids", message_ids}, {"add", label_refs}, {"remove", label_refs}}),
                              {"message_ids"}));
    // The handler reads message_ids without checking that it exists, so it must stay required
    // here.
    tools.push_back(make_tool("mark_triaged", "Segna email consentite come già esaminate.",
                              properties({{"message_ids", message_ids}}), {"message_ids"}));
    return tools;
}

}  // namespace

const Json& tool_catalogue() {
    // Built on first use, then read by every call of every thread.
    static const Json catalogue = build_tool_catalogue();
    // The object lives until the program ends, so pointers from find_catalogue_tool into it stay
    // valid.
    return catalogue;
}

// Looks for an exact name match from the start and returns null when there is none. The pointer
// refers into the catalogue passed in, so the caller must keep that alive while using it.
const Json* find_catalogue_tool(const Json& catalogue, std::string_view name) {
    for (const auto& tool : catalogue) {
        auto it = tool.find("name");
        // The type is checked before get_ref, which throws when the value is not a string.
        if (it != tool.end() && it->is_string() && it->get_ref<const std::string&>() == name) return &tool;
    }
    return nullptr;
}

}  // namespace quillery::mcp
