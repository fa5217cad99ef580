/*
 * Wraps a tool's answer in the MCP result shape, one text item plus an isError flag, so a failed
 * tool still yields an ordinary result.
 */
#include "lib/tool_result.h"

#include <string>

#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/unicode_text.h"

namespace quillery::mcp {
namespace {

Json envelope(std::string text, bool is_error) {
    Json item = Json::object();
    item["type"] = "text";
    item["text"] = std::move(text);
    Json result = Json::object();
    result["content"] = Json::array({std::move(item)});
    result["isError"] = is_error;
    return result;
}

}  // namespace

Json tool_success_result(std::string_view text) { return envelope(std::string(text), false); }

Json tool_error_result(std::string_view message) {
    // The cut counts characters, not bytes, and excludes the prefix.
    return envelope("Errore: " + std::string(utf8_first_chars(message, kErrorMessageLimit)), true);
}

}  // namespace quillery::mcp
