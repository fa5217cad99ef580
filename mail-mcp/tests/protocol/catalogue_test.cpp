/*
 * Pins the tool catalogue as clients receive it: tool order, key order, annotations and the exact
 * schema text of chosen tools. The first test walks all the definitions for the rules they share,
 * the second compares serialized JSON by position in the array. Moving a tool or rewording a
 * pinned definition therefore breaks these tests, and the expected text has to change with the
 * catalogue.
 */
#include <gtest/gtest.h>

#include <set>

#include "lib/json_text.h"
#include "lib/tool_catalogue.h"

using namespace quillery;
using namespace quillery::mcp;

TEST(ToolCatalogue, SixteenToolsInOrderWithTheirKeyOrderAndAnnotations) {
    Json tools = tool_catalogue();
    std::vector<std::string> names;
    for (const auto& tool : tools) {
        names.push_back(tool["name"]);
        std::vector<std::string> keys;
        // Vectors compare in order, so this also requires a Json type that keeps insertion order;
        // with sorted keys "annotations" would come first.
        for (const auto& [key, value] : tool.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"name", "description", "inputSchema", "annotations"}));
        std::vector<std::string> schema_keys;
        for (const auto& [key, value] : tool["inputSchema"].items()) schema_keys.push_back(key);
        EXPECT_EQ(schema_keys, (std::vector<std::string>{"type", "properties", "required", "additionalProperties"}));
        // Arguments that the schema does not name are refused for each tool.
        EXPECT_EQ(tool["inputSchema"]["additionalProperties"], false);
        EXPECT_EQ(tool["annotations"]["destructiveHint"], false);
        EXPECT_EQ(tool["annotations"]["openWorldHint"], false);
    }
    // This is the catalogue's order, which differs from the handler table's. The indexes in the
    // next test rely on it: create_draft is 6, create_task 9, create_label 13, label_messages 14
    // and mark_triaged 15.
    EXPECT_EQ(names, (std::vector<std::string>{"list_accounts", "list_messages", "search_messages", "read_message",
                                               "awaiting_reply", "get_writing_style", "create_draft", "list_tasks",
                                               "messages_to_triage", "create_task", "update_task", "list_labels",
                                               "messages_to_label", "create_label", "label_messages",
                                               "mark_triaged"}));
    // A set, because only membership matters: these six change data, and a new writing tool has to
    // be added to the expected names.
    std::set<std::string> writers;
    for (const auto& tool : tools) {
        if (tool["annotations"]["readOnlyHint"] == false) writers.insert(tool["name"]);
    }
    EXPECT_EQ(writers, (std::set<std::string>{"create_draft", "create_task", "update_task", "mark_triaged",
                                              "create_label", "label_messages"}));
    // A later call must give the same text as the copy taken at the start.
    EXPECT_EQ(json_text(tools), json_text(tool_catalogue()));
}

TEST(ToolCatalogue, ExactDefinitionsOfRepresentativeTools) {
    Json tools = tool_catalogue();
    // The whole definition, for a tool without arguments: "properties" and "required" are present
    // but empty, not left out.
    EXPECT_EQ(json_text(tools[0]),
              R"({"name":"list_accounts","description":"Elenca gli account consentiti con il numero di non lette.","inputSchema":{"type":"object","properties":{},"required":[],"additionalProperties":false},"annotations":{"readOnlyHint":true,"destructiveHint":false,"openWorldHint":false}})");
    EXPECT_EQ(json_text(tools[1]["inputSchema"]["properties"]),
              R"({"account_id":{"type":"string","minLength":1,"maxLength":512},"folder":{"type":"string","enum":["inbox","sent","drafts","archive","trash","junk","other"]},"label":{"type":"string","minLength":1,"maxLength":512},"unread_only":{"type":"boolean"},"limit":{"type":"integer","minimum":1,"maximum":100}})");
    EXPECT_EQ(json_text(tools[9]),
              R"({"name":"create_task","description":"Crea un'azione concreta nella bacheca.","inputSchema":{"type":"object","properties":{"title":{"type":"string","minLength":1,"maxLength":1000},"notes":{"type":"string","maxLength":100000},"labels":{"type":"array","items":{"type":"string","minLength":1,"maxLength":100},"maxItems":3},"priority":{"type":"string","enum":["low","normal","high","urgent"]},"due_date":{"type":"string","maxLength":10},"estimated_minutes":{"type":"integer","minimum":1,"maximum":480},"message_id":{"type":"string","minLength":1,"maxLength":512}},"required":["title"],"additionalProperties":false},"annotations":{"readOnlyHint":false,"destructiveHint":false,"openWorldHint":false}})");
    // The colours form a closed list of eight, so any other hex value fails the schema.
    EXPECT_EQ(json_text(tools[13]["inputSchema"]["properties"]),
              R"({"name":{"type":"string","minLength":1,"maxLength":60},"description":{"type":"string","maxLength":500},"color":{"type":"string","enum":["#4C6FFF","#34A181","#F2994A","#E5484D","#B15CF0","#0EA5B7","#D6409F","#8E8E98"]}})");
    // Only message_ids is required, with 1 to 100 entries. "add" and "remove" are both optional
    // and take at most 10 labels each, so the schema itself also admits a call with neither.
    EXPECT_EQ(json_text(tools[14]["inputSchema"]),
              R"({"type":"object","properties":{"message_ids":{"type":"array","items":{"type":"string","minLength":1,"maxLength":512},"minItems":1,"maxItems":100},"add":{"type":"array","items":{"type":"string","minLength":1,"maxLength":512},"maxItems":10},"remove":{"type":"array","items":{"type":"string","minLength":1,"maxLength":512},"maxItems":10}},"required":["message_ids"],"additionalProperties":false})");
    EXPECT_EQ(json_text(tools[6]["inputSchema"]["required"]), R"(["account_id","to","subject","body"])");
    // Compares addresses: the result must point into the array passed in, not at a copy, so it is
    // valid only as long as that array.
    EXPECT_EQ(find_catalogue_tool(tools, "mark_triaged"), &tools[15]);
    // The lookup is case-sensitive.
    EXPECT_EQ(find_catalogue_tool(tools, "Mark_triaged"), nullptr);
}
