// The handlers of the sixteen tools, one per catalogue entry.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "lib/tool_context.h"

namespace quillery::mcp {

// The sixteen handlers share the ToolHandler signature, so tool_handler can return any of them as
// a plain function pointer. The context is const, but its server member is a non-const reference,
// so a handler can still change the server's state through it.
Result<std::string> list_accounts_tool(const ToolContext& context);
Result<std::string> list_messages_tool(const ToolContext& context);
Result<std::string> search_messages_tool(const ToolContext& context);
Result<std::string> read_message_tool(const ToolContext& context);
Result<std::string> awaiting_reply_tool(const ToolContext& context);
// Marked with readOnlyHint false in the catalogue, as are create_task, update_task, create_label,
// label_messages and mark_triaged; a handler that starts to write needs the same.
Result<std::string> create_draft_tool(const ToolContext& context);
Result<std::string> list_tasks_tool(const ToolContext& context);
Result<std::string> messages_to_triage_tool(const ToolContext& context);
Result<std::string> create_task_tool(const ToolContext& context);
Result<std::string> update_task_tool(const ToolContext& context);
Result<std::string> list_labels_tool(const ToolContext& context);
Result<std::string> messages_to_label_tool(const ToolContext& context);
Result<std::string> create_label_tool(const ToolContext& context);
Result<std::string> label_messages_tool(const ToolContext& context);
Result<std::string> mark_triaged_tool(const ToolContext& context);
Result<std::string> get_writing_style_tool(const ToolContext& context);

// The handler of a catalogue tool name, or nullptr.
ToolHandler tool_handler(std::string_view name);

}  // namespace quillery::mcp
