/*
 * Runs argument validation for tool calls against the real catalogue schemas and compares the
 * exact text of the first error. Each row of a table goes through one helper that turns the
 * outcome into a string, so accepted and refused arguments are compared in the same way. A second
 * test hands small made-up schemas directly to the check for one argument.
 */
#include <gtest/gtest.h>

#include "lib/argument_validation.h"
#include "lib/tool_catalogue.h"

using namespace quillery;
using namespace quillery::mcp;

namespace {

// The lookup result is dereferenced without a test, so the tool name must be one the catalogue
// holds.
std::string check(std::string_view tool_name, std::string_view arguments) {
    Json tools = tool_catalogue();
    auto result = validate_arguments(*find_catalogue_tool(tools, tool_name), Json::parse(arguments));
    return result ? "ok" : result.error().message();
}

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(ValidateArguments, CasesOfTheCatalogueSchemas) {
    struct Case {
        std::string tool, arguments, expected;
    };
    const std::string bad = "Parametro non valido: ";
    // Lengths count characters, not bytes: 512 "é" are 1024 bytes in UTF-8 and pass, 513 fail.
    // Blanks around a title count too, so 1 + 999 + 1 = 1001 characters are refused. Numbers must
    // be written as integers: 10.0 and 1e1 fail although both equal ten. A missing parameter is
    // reported before an unknown one, as the create_draft row with "zzz" shows.
    const std::vector<Case> cases = {
        {"search_messages", R"({"query":"   "})", bad + "query"},
        {"search_messages", R"({"query":" a "})", "ok"},
        {"search_messages", R"({"query":"\u3000"})", bad + "query"},
        {"list_messages", "{\"account_id\":\"" + repeat("é", 512) + "\"}", "ok"},
        {"list_messages", "{\"account_id\":\"" + repeat("é", 513) + "\"}", bad + "account_id"},
        {"create_task", "{\"title\":\" " + repeat("t", 999) + " \"}", bad + "title"},
        {"list_messages", R"({"limit":100})", "ok"},
        {"list_messages", R"({"limit":101})", bad + "limit"},
        {"list_messages", R"({"limit":0})", bad + "limit"},
        {"list_messages", R"({"limit":-5})", bad + "limit"},
        {"list_messages", R"({"limit":10.0})", bad + "limit"},
        {"list_messages", R"({"limit":1e1})", bad + "limit"},
        {"list_messages", R"({"limit":"10"})", bad + "limit"},
        {"list_messages", R"({"limit":18446744073709551615})", bad + "limit"},
        {"list_messages", R"({"unread_only":"true"})", bad + "unread_only"},
        {"list_messages", R"({"folder":"Inbox"})", bad + "folder"},
        {"list_tasks", R"({"status":"Done"})", bad + "status"},
        {"list_tasks", R"({"status":"done"})", "ok"},
        {"create_task", R"({"title":"t","labels":[]})", "ok"},
        {"create_task", R"({"title":"t","labels":["a","b","c","d"]})", bad + "labels"},
        {"create_task", "{\"title\":\"t\",\"labels\":[\"" + repeat("l", 101) + "\"]}", bad + "labels"},
        {"mark_triaged", R"({"message_ids":[]})", bad + "message_ids"},
        {"mark_triaged", R"({"message_ids":["a",""]})", bad + "message_ids"},
        {"update_task", R"({"task_id":"x","due_date":""})", "ok"},
        {"update_task", R"({"task_id":"x","due_date":"2025-03-300"})", bad + "due_date"},
        {"create_draft", R"({"zzz":1,"account_id":"a","to":"b@c","body":""})", "Parametro obbligatorio mancante: subject"},
        {"read_message", R"({"message_id":null})", bad + "message_id"},
        {"list_tasks", R"({"first":1,"second":2})", "Parametro sconosciuto: first"},
        {"list_accounts", R"({"x":1})", "Parametro sconosciuto: x"},
        {"list_labels", R"({})", "ok"},
        {"create_label", R"({"name":"N","description":""})", "ok"},
        {"create_label", R"({"name":"N","color":"#4c6fff"})", bad + "color"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed tool
    // and arguments tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(check(c.tool, c.arguments), c.expected) << c.tool << " " << c.arguments;
}

// The values themselves would suit these schemas, so the refusal comes from the schema: an
// unsupported type, an integer without a maximum, an array without an item description.
TEST(CheckArgument, SchemasOutsideTheCatalogueShapeFail) {
    EXPECT_FALSE(check_argument(Json(1), Json::parse(R"({"type":"number"})")));
    EXPECT_FALSE(check_argument(Json(1), Json::parse(R"({"type":"integer","minimum":0})")));
    EXPECT_FALSE(check_argument(Json::array(), Json::parse(R"({"type":"array"})")));
}
