/*
 * Resolves a tool name to the function that serves it by scanning a fixed table. Matching is
 * exact, case included, and an unknown name gives nullptr, which the caller has to test before
 * calling.
 */
#include "lib/tool_handlers.h"

#include <array>
#include <utility>

namespace quillery::mcp {

ToolHandler tool_handler(std::string_view name) {
    // The row order is free, since lookup is by name. A seventeenth row without a larger size
    // fails to compile.
    static constexpr std::array<std::pair<std::string_view, ToolHandler>, 16> handlers = {{
        {"list_accounts", list_accounts_tool},
        {"list_messages", list_messages_tool},
        {"search_messages", search_messages_tool},
        {"read_message", read_message_tool},
        {"awaiting_reply", awaiting_reply_tool},
        {"create_draft", create_draft_tool},
        {"list_tasks", list_tasks_tool},
        {"messages_to_triage", messages_to_triage_tool},
        {"create_task", create_task_tool},
        {"update_task", update_task_tool},
        {"list_labels", list_labels_tool},
        {"messages_to_label", messages_to_label_tool},
        {"create_label", create_label_tool},
        {"label_messages", label_messages_tool},
        {"mark_triaged", mark_triaged_tool},
        {"get_writing_style", get_writing_style_tool},
    }};
    for (const auto& [tool, handler] : handlers) {
        if (tool == name) return handler;
    }
    return nullptr;
}

}  // namespace quillery::mcp
