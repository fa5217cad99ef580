/*
 * Tests the compact JSON writer, its size limits and the tool result envelope built on top of it.
 */
#include <gtest/gtest.h>

#include "lib/json_text.h"
#include "lib/tool_result.h"

using namespace quillery;
using namespace quillery::mcp;

TEST(JsonText, EscapesOnlyWhatJsonRequiresAndKeepsUtf8AndKeyOrder) {
    Json value = Json::object();
    // DEL, the slash and "é" come out as they are, since JSON requires escapes only for quotes,
    // backslashes and characters below U+0020.
    value["z"] = "a\"b\\c\b\f\n\r\t\x01\x1f\x7f/é";
    value["a"] = 1.5;
    value["m"] = -3;
    EXPECT_EQ(json_text(value), "{\"z\":\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f\x7f/é\",\"a\":1.5,\"m\":-3}");
}

TEST(JsonText, TheLimitAdmitsExactlyItsLengthAndNoMore) {
    Json value = std::string(10, 'a');  // 12 bytes with its quotes
    EXPECT_EQ(json_text_within(value, 12).value(), "\"aaaaaaaaaa\"");
    auto over = json_text_within(value, 11);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), "Risposta oltre il limite MCP");

    // The two quotes count toward the limit, so this text fills it exactly and one more character
    // is refused.
    Json tool_text = std::string(kToolTextLimit - 2, 'b');
    EXPECT_TRUE(tool_json_text(tool_text));
    EXPECT_FALSE(tool_json_text(Json(std::string(kToolTextLimit - 1, 'b'))));
}

TEST(ToolResult, EnvelopesAndTheCutErrorMessage) {
    EXPECT_EQ(json_text(tool_success_result("ok")), R"({"content":[{"type":"text","text":"ok"}],"isError":false})");
    std::string long_message;
    for (int i = 0; i < 3000; ++i) long_message += "é";
    auto text = tool_error_result(long_message)["content"][0]["text"].get<std::string>();
    // "Errore: " takes 8 bytes and each of the 2,048 kept "é" takes 2, so the cut falls between
    // characters.
    EXPECT_EQ(text.size(), 8u + 2048u * 2u);
    EXPECT_TRUE(text.starts_with("Errore: é"));
    EXPECT_EQ(tool_error_result("x")["isError"], true);
}
