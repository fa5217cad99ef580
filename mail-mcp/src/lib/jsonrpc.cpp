/*
 * Turns one input line into a JSON-RPC reply, or into nothing for a notification. handle_request
 * checks size, syntax, envelope and params in that order, then picks the method; tools/call goes
 * out through the target's call_tool, and initialize rewrites the agent name that the target
 * refers to. Results pass through jsonrpc_result_response, which enforces the reply limit, while
 * failures go straight to jsonrpc_error_response.
 */
#include "lib/jsonrpc.h"

#include <array>

#include "core/program_version.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/json_text.h"
#include "lib/tool_catalogue.h"
#include "lib/unicode_text.h"

namespace quillery::mcp {
namespace {

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;

constexpr std::size_t kMaxDepth = 127;
constexpr std::size_t kMaxIdBytes = 1024;
constexpr std::size_t kClientNameLimit = 120;
constexpr const char* kUserDraftName = "tu";

constexpr std::string_view kDefaultProtocolVersion = "2025-06-18";
constexpr std::array<std::string_view, 3> kKnownProtocolVersions = {"2025-06-18", "2025-03-26", "2024-11-05"};

// True when arrays and objects nest deeper than the limit. Only brackets
// outside strings count; a text that is not JSON fails to parse anyway.
bool nests_too_deep(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // A backslash shields just the next character. In "a\"[" the escaped quote leaves the
            // string open, so the bracket after it is not counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Counts before comparing: 127 open brackets are accepted and the 128th is refused.
            if (++depth > kMaxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for depth above zero keeps a stray closing bracket from wrapping the
            // unsigned counter.
            --depth;
        }
    }
    return false;
}

// Parses with exceptions turned off, so bad syntax comes back as a discarded value and leaves here
// as nullopt.
std::optional<Json> parse_line(std::string_view line) {
    if (nests_too_deep(line)) return std::nullopt;
    Json value = Json::parse(line.begin(), line.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Booleans, arrays, objects and strings over 1,024 bytes are refused. The size bound matters
// because the id is copied into the reply.
bool accepted_id(const Json& id) {
    return id.is_null() || id.is_number() || (id.is_string() && id.get_ref<const std::string&>().size() <= kMaxIdBytes);
}

// Answers with the client's protocol version when it is a known one, else with the default:
// "2024-11-05" is echoed, an unlisted version gets "2025-06-18". The agent name changes only if
// clientInfo holds a string name, so a client that omits it keeps the current one.
Json initialize_result(std::string& agent_name, const Json& params) {
    std::string_view version = kDefaultProtocolVersion;
    if (auto it = params.find("protocolVersion"); it != params.end() && it->is_string()) {
        const auto& asked = it->get_ref<const std::string&>();
        for (auto known : kKnownProtocolVersions) {
            if (asked == known) version = known;
        }
    }
    if (auto info = params.find("clientInfo"); info != params.end() && info->is_object()) {
        if (auto name = info->find("name"); name != info->end() && name->is_string()) {
            agent_name = clean_text(name->get_ref<const std::string&>(), kClientNameLimit);
            // The desktop program shows the user's own drafts under "Tu"; an
            // agent may not present itself as the user.
            if (unicode::to_lower(unicode::trim(agent_name)) == kUserDraftName) agent_name = kDefaultAgentName;
        }
    }
    Json result = Json::object();
    result["protocolVersion"] = version;
    // nlohmann reads a braced list of pairs that each start with a string as an object, hence the
    // doubled braces.
    result["capabilities"] = {{"tools", {{"listChanged", false}}}};
    result["serverInfo"] = {{"name", "quillery"}, {"title", "Quillery"}, {"version", std::string(program_version())}};
    result["instructions"] =
        "Accesso alla posta locale tramite Quillery. Usa get_writing_style prima di scrivere. "
        "create_draft salva una proposta che l'utente rivede e invia dall'app. Per catalogare: "
        "list_labels, messages_to_label, poi label_messages (create_label solo se nessuna etichetta "
        "esistente va bene). Nessuno strumento invia email.";
    return result;
}

// A missing or non-string name becomes an empty one, and arguments go on in whatever JSON type
// they came; judging both is left to call_tool.
Json tools_call_result(RequestTarget& target, const Json& params) {
    std::string name;
    if (auto it = params.find("name"); it != params.end() && it->is_string()) name = it->get<std::string>();
    Json arguments = Json::object();
    if (auto it = params.find("arguments"); it != params.end()) arguments = *it;
    return target.call_tool(name, arguments);
}

}  // namespace

Json jsonrpc_error_response(const Json& id, int code, std::string_view message) {
    Json reply = Json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = id;
    reply["error"] = {{"code", code}, {"message", message}};
    return reply;
}

Json jsonrpc_result_response(Json result, const Json& id) {
    Json reply = Json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = id;
    reply["result"] = std::move(result);
    // Writes the reply out once just to measure it, envelope and id included, and drops the text.
    if (!json_text_within(reply, kReplyLimit)) {
        return jsonrpc_error_response(reply["id"], kInternalError, kOverLimitText);
    }
    return reply;
}

Json bad_frame_response() {
    return jsonrpc_error_response(nullptr, kParseError, "Frame MCP troppo grande o non UTF-8");
}

// Returns nullopt only for a notification. A line that fails the envelope checks is answered with
// a null id even if it carried no id, because it cannot be taken for a valid notification.
std::optional<Json> handle_request(RequestTarget& target, std::string_view line) {
    if (line.size() > kFrameLimit) return jsonrpc_error_response(nullptr, kInvalidRequest, "Richiesta oltre il limite MCP");
    auto parsed = parse_line(line);
    if (!parsed) return jsonrpc_error_response(nullptr, kParseError, "JSON non valido");
    const Json& request = *parsed;
    if (!request.is_object()) return jsonrpc_error_response(nullptr, kInvalidRequest, "Richiesta non valida");

    auto id_entry = request.find("id");
    // Only an absent id makes a notification; an explicit "id": null is a request and gets a
    // reply.
    const bool notification = id_entry == request.end();
    const bool id_refused = !notification && !accepted_id(*id_entry);
    // A refused id is replaced by null so that it is never echoed.
    const Json id = notification || id_refused ? Json(nullptr) : *id_entry;

    auto version = request.find("jsonrpc");
    auto method_entry = request.find("method");
    if (version == request.end() || !version->is_string() || *version != "2.0" || method_entry == request.end() ||
        !method_entry->is_string() || id_refused) {
        return jsonrpc_error_response(nullptr, kInvalidRequest, "Richiesta non valida");
    }
    const std::string& method = method_entry->get_ref<const std::string&>();

    Json params = Json::object();
    if (auto it = request.find("params"); it != request.end()) {
        if (!it->is_object()) {
            // The pipeline still records the refused call in its audit log.
            if (method == "tools/call") (void)target.call_tool("", *it);
            if (notification) return std::nullopt;
            return jsonrpc_error_response(id, kInvalidParams, "Parametri non validi");
        }
        params = *it;
    }

    Json result;
    if (method == "ping") {
        result = Json::object();
    } else if (method == "initialize") {
        result = initialize_result(target.agent_name, params);
    } else if (method == "tools/list") {
        result = {{"tools", tool_catalogue()}};
    } else if (method == "tools/call") {
        result = tools_call_result(target, params);
    } else {
        if (notification) return std::nullopt;
        return jsonrpc_error_response(id, kMethodNotFound, "Metodo non supportato");
    }
    // By now the method has run: a tools/call notification has had its effect and initialize has
    // set the agent name. Only the reply is dropped.
    if (notification) return std::nullopt;
    return jsonrpc_result_response(std::move(result), id);
}

}  // namespace quillery::mcp
