/*
 * Tests handle_request, which takes one input line and gives a reply or none, without pipes or
 * real tools. Harness supplies the agent name and a fake tool callback that records each call and
 * returns a preset result. The tests cover envelope checks and their error codes, the initialize
 * handshake, what tools/call passes on, and both size limits. Replies are compared as exact text,
 * so key order and the Italian messages count too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json_text.h"
#include "lib/jsonrpc.h"

using namespace quillery;
using namespace quillery::mcp;

namespace {

struct Harness {
    std::string agent_name = "agente";
    std::vector<std::pair<std::string, Json>> calls;
    Json tool_result = {{"content", Json::array()}, {"isError", false}};
    // The target works on agent_name itself, as initialize changes it, and the callback captures
    // this, so a Harness must not be copied or moved. agent_name also has to stay declared before
    // target, which is built from it.
    RequestTarget target{agent_name, [this](const std::string& name, const Json& arguments) {
                             calls.emplace_back(name, arguments);
                             return tool_result;
                         }};

    std::string reply(std::string_view line) {
        auto out = handle_request(target, line);
        // "(none)" is not valid JSON, so it cannot be mistaken for a real reply.
        return out ? json_text(*out) : "(none)";
    }
};

// The id is inserted as raw JSON, so a string id has to bring its own quotes, as in "\"big\"".
std::string error_reply(std::string_view id, int code, std::string_view message) {
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::string(id) + ",\"error\":{\"code\":" + std::to_string(code) +
           ",\"message\":\"" + std::string(message) + "\"}}";
}

}  // namespace

TEST(HandleRequest, EnvelopeIdsAndErrorCodes) {
    const std::string invalid = error_reply("null", -32600, "Richiesta non valida");
    const std::string parse = error_reply("null", -32700, "JSON non valido");
    std::string id1024(1024, 'i');
    std::string id1025(1025, 'i');
    // The 200 arrays sit inside two objects, which is too deep for the parser, so the answer is a
    // parse error.
    std::string deep = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":)" + std::string(200, '[') +
                       std::string(200, ']') + "}}";
    // 127 levels still parse; the line is then refused only because a request must be an object.
    std::string deep_ok = std::string(127, '[') + std::string(127, ']');

    // A missing id makes a notification, which gets no reply, while an explicit null id is
    // answered. Ids may be null, numbers or strings of up to 1,024 characters. When the envelope
    // is refused, the error carries a null id even if the line had a usable one. Params of the
    // wrong type are reported before an unknown method: "nope" with params 1 gives -32602, not
    // -32601.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"jsonrpc":"2.0","method":"ping"})", "(none)"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"jsonrpc":"2.0","id":7,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":"a","method":"ping"})", R"({"jsonrpc":"2.0","id":"a","result":{}})"},
        {R"({"jsonrpc":"2.0","id":-2.5,"method":"ping"})", R"({"jsonrpc":"2.0","id":-2.5,"result":{}})"},
        {"{\"jsonrpc\":\"2.0\",\"id\":\"" + id1024 + "\",\"method\":\"ping\"}",
         "{\"jsonrpc\":\"2.0\",\"id\":\"" + id1024 + "\",\"result\":{}}"},
        {"{\"jsonrpc\":\"2.0\",\"id\":\"" + id1025 + "\",\"method\":\"ping\"}", invalid},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", invalid},
        {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", invalid},
        {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", invalid},
        {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", invalid},
        {R"({"method":"ping"})", invalid},
        {R"({"jsonrpc":"2.0","id":1,"result":{}})", invalid},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", invalid},
        {"", parse},
        {"   \t\r", parse},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"} x)", parse},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"} )" "\r\n", R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {deep, parse},
        {deep_ok, invalid},
        {R"({"jsonrpc":"2.0","id":2,"method":"ping","params":null})", error_reply("2", -32602, "Parametri non validi")},
        {R"({"jsonrpc":"2.0","id":3,"method":"nope","params":1})", error_reply("3", -32602, "Parametri non validi")},
        {R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})", error_reply("3", -32601, "Metodo non supportato")},
        {R"({"jsonrpc":"2.0","id":3,"method":"PING"})", error_reply("3", -32601, "Metodo non supportato")},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "(none)"},
    };
    for (const auto& [line, expected] : cases) {
        // A new Harness for each case, so no agent name or recorded call carries over.
        Harness h;
        EXPECT_EQ(h.reply(line), expected) << line.substr(0, 120);
    }
}

TEST(HandleRequest, InitializeEchoesKnownVersionsAndTakesACleanedClientName) {
    Harness h;
    auto version_of = [&](std::string_view params) {
        auto reply = handle_request(h.target, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" +
                                                  std::string(params) + "}");
        return (*reply)["result"]["protocolVersion"].get<std::string>();
    };
    EXPECT_EQ(version_of(R"({"protocolVersion":"2024-11-05"})"), "2024-11-05");
    EXPECT_EQ(version_of(R"({"protocolVersion":"2025-03-26"})"), "2025-03-26");
    // An unknown version, or one that is not a string, is answered with 2025-06-18 and not with an
    // error.
    EXPECT_EQ(version_of(R"({"protocolVersion":"2099-01-01"})"), "2025-06-18");
    EXPECT_EQ(version_of(R"({"protocolVersion":20241105})"), "2025-06-18");
    // An initialize without clientInfo leaves the agent name as it was.
    EXPECT_EQ(h.agent_name, "agente");

    // The escapes are decoded by the JSON parser, so the name really holds a tab and a newline,
    // and both are removed.
    EXPECT_EQ(h.reply(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"Cl\taude\n"}}})"),
              R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"quillery","title":"Quillery","version":"1.0.1"},"instructions":"Accesso alla posta locale tramite Quillery. Usa get_writing_style prima di scrivere. create_draft salva una proposta che l'utente rivede e invia dall'app. Per catalogare: list_labels, messages_to_label, poi label_messages (create_label solo se nessuna etichetta esistente va bene). Nessuno strumento invia email."}})");
    EXPECT_EQ(h.agent_name, "Claude");
    // "Tu" is reserved, whatever its case or outer spaces, and puts back the default "agente" in
    // place of "Claude". "Tutor" below shows that only the whole name counts.
    for (std::string_view user_name : {"Tu", " tu ", "TU"}) {
        h.reply(R"({"jsonrpc":"2.0","method":"initialize","params":{"clientInfo":{"name":")" + std::string(user_name) + "\"}}}");
        EXPECT_EQ(h.agent_name, "agente") << user_name;
    }
    h.reply(R"({"jsonrpc":"2.0","method":"initialize","params":{"clientInfo":{"name":"Tutor"}}})");
    EXPECT_EQ(h.agent_name, "Tutor");

    std::string long_name;
    for (int i = 0; i < 200; ++i) long_name += "è";
    EXPECT_EQ(h.reply(R"({"jsonrpc":"2.0","method":"initialize","params":{"clientInfo":{"name":")" + long_name + "\"}}}"),
              "(none)");
    // The name is cut to 120 characters; "è" takes two bytes, hence 240.
    EXPECT_EQ(h.agent_name, long_name.substr(0, 240));
    h.reply(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":7}}})");
    // A name that is not a string is ignored, so the earlier one stays.
    EXPECT_EQ(h.agent_name, long_name.substr(0, 240));
}

TEST(HandleRequest, ToolsCallHandsOverNameAndArgumentsUnchanged) {
    Harness h;
    // Params that are an array still reach the callback, with an empty name and the array as
    // arguments, but the client gets the error and not the callback's result.
    EXPECT_EQ(h.reply(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":[]})"),
              error_reply("4", -32602, "Parametri non validi"));
    ASSERT_EQ(h.calls.size(), 1u);  // the refused call is still audited by the pipeline
    EXPECT_EQ(h.calls[0].first, "");
    EXPECT_EQ(h.calls[0].second, Json::array());

    EXPECT_EQ(h.reply(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"list_accounts","arguments":"x"}})"),
              R"({"jsonrpc":"2.0","id":5,"result":{"content":[],"isError":false}})");
    EXPECT_EQ(h.calls[1].first, "list_accounts");
    // Arguments of the wrong type are passed on as they are; refusing them is left to the
    // callback.
    EXPECT_EQ(h.calls[1].second, "x");
    h.reply(R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":3}})");
    // A name that is not a string becomes empty, and missing arguments become an empty object.
    EXPECT_EQ(h.calls[2].first, "");
    EXPECT_EQ(h.calls[2].second, Json::object());
}

TEST(HandleRequest, AnOversizedResultBecomesAnInternalError) {
    Harness h;
    // The text alone fills the limit, so the JSON around it takes the reply over. The error that
    // replaces it keeps the request's id.
    h.tool_result = {{"text", std::string(kReplyLimit, 'x')}};
    EXPECT_EQ(h.reply(R"({"jsonrpc":"2.0","id":"big","method":"tools/call","params":{"name":"x"}})"),
              error_reply("\"big\"", -32603, "Risposta oltre il limite MCP"));

    // Exactly at the limit the reply passes.
    const std::string frame = R"({"jsonrpc":"2.0","id":1,"result":{"text":""}})";
    // The frame is the same reply with an empty text, so the padding brings the total to exactly
    // kReplyLimit.
    h.tool_result = {{"text", std::string(kReplyLimit - frame.size(), 'x')}};
    auto reply = h.reply(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"x"}})");
    EXPECT_EQ(reply.size(), kReplyLimit);
}

TEST(HandleRequest, LinesOverTheFrameLimitAreRefused) {
    Harness h;
    // A line of spaces would otherwise be a parse error (-32700); getting -32600 shows that the
    // length is checked before parsing.
    EXPECT_EQ(h.reply(std::string(kFrameLimit + 1, ' ')), error_reply("null", -32600, "Richiesta oltre il limite MCP"));
}
