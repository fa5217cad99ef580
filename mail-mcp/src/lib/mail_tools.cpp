// list_accounts, list_messages, search_messages, read_message, awaiting_reply.
#include <algorithm>

#include "lib/json_text.h"
#include "lib/label_lookup.h"
#include "lib/message_json.h"
#include "lib/tool_handlers.h"

namespace quillery::mcp {
namespace {

constexpr std::size_t kThreadAnswerBudget = 0x7FF00;  // the tool text limit less 256 for the truncation key

// The reader's own wording for a role it does not know.
std::string unknown_folder_text(const std::string& folder) {
    std::string text = "unknown variant `" + folder + "`, expected one of ";
    bool first = true;
    for (std::string_view name : folder_role_names()) {
        text += first ? "`" : ", `";
        text.append(name).append("`");
        first = false;
    }
    return text;
}

}  // namespace

// The unread map is only consulted for allowed accounts, and an account with no entry in it is
// listed with zero.
Result<std::string> list_accounts_tool(const ToolContext& context) {
    auto unread = context.server.store.unread_counts_by_account(FolderRole::inbox);
    if (!unread) return fail(unread.error());
    Json list = Json::array();
    for (const auto& account : context.allowed_accounts) {
        auto found = unread->find(account.id);
        list.push_back(account_json(account, found == unread->end() ? 0 : found->second));
    }
    return tool_json_text(list);
}

Result<std::string> list_messages_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    std::optional<MailLabel> label;
    if (auto text = optional_string_argument(args, "label")) {
        auto found = resolve_label(context.labels, *text);
        if (!found) return fail(found.error());
        label = std::move(*found);
    }
    std::optional<FolderRole> role;
    if (auto folder = optional_string_argument(args, "folder")) {
        role = parse_folder_role(*folder);
        if (!role) return fail(unknown_folder_text(*folder));
    } else if (!label) {
        // Inbox is the default only when neither folder nor label is given. A label alone leaves
        // the role unset, so its messages are looked for across folders.
        role = FolderRole::inbox;
    }
    auto accounts = account_scope(args, context.allowed_ids);
    if (!accounts) return fail(accounts.error());

    MessageQuery query;
    if (label) query.filter.label = label->id;
    query.accountIds = std::move(*accounts);
    query.role = role;
    // Without a role, trash and junk are left out. Naming a folder lifts that, otherwise asking
    // for the trash would return nothing.
    query.excludeTrashJunk = !role;
    query.unreadOnly = flag_argument(args, "unread_only");
    query.limit = as_count(limit_argument(args, 20));
    auto messages = context.server.store.agent_message_list(query);
    if (!messages) return fail(messages.error());
    return message_list_text(context, *messages);
}

Result<std::string> search_messages_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    const std::string query = required_string_argument(args, "query");
    auto accounts = account_scope(args, context.allowed_ids);
    if (!accounts) return fail(accounts.error());
    const std::uint64_t limit = as_count(limit_argument(args, 20));
    auto messages = context.server.store.agent_search_messages(query, *accounts, limit);
    if (!messages) return fail(messages.error());
    return message_list_text(context, *messages);
}

// Takes no account argument: the search spans all the allowed accounts.
Result<std::string> awaiting_reply_tool(const ToolContext& context) {
    const std::int64_t days = days_argument(context.arguments, 7);
    auto messages = context.server.store.agent_awaiting_reply(days, context.allowed_ids, 30);
    if (!messages) return fail(messages.error());
    return message_list_text(context, *messages);
}

// Starts from a thread holding just the asked message and swaps in the whole conversation on
// request. Messages are then kept in the order the store gave them until the size budget runs out,
// and only afterwards sorted by date, so the store's order decides which ones survive a cut.
Result<std::string> read_message_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    const std::string id = required_string_argument(args, "message_id");
    auto asked = context.allowed_message(id);
    if (!asked) return fail(asked.error());

    AgentThread thread{{*asked}, false};
    if (flag_argument(args, "include_thread")) {
        auto members = context.server.store.agent_thread(*asked);
        if (!members) return fail(members.error());
        thread = std::move(*members);
    }
    auto names = message_label_names(context, thread.messages);
    if (!names) return fail(names.error());

    std::vector<Json> kept;
    // Tracks the size of the final array: 2 for its brackets, then each object plus 1 for a comma.
    // Objects of 100 and 200 bytes give 2 + 101 + 201 = 304, one more than the real 303, so the
    // count never falls short.
    std::size_t total = 2;
    for (const auto& message : thread.messages) {
        // A conversation can span accounts, so each member is checked again, not just the asked
        // message.
        if (!context.allowed_ids.contains(message.accountId)) continue;
        Json object = message_detail_json(message, context.account_addresses, *names);
        auto text = tool_json_text(object);
        if (!text) return fail(text.error());
        // The first message that does not fit ends the loop, even if a later one would. With a
        // budget of 524,032 and a total of 2, a text of 524,029 bytes is kept and one of 524,030
        // is not.
        if (total + text->size() >= kThreadAnswerBudget) {
            thread.truncated = true;
            break;
        }
        total += text->size() + 1;
        kept.push_back(std::move(object));
    }
    if (kept.empty()) return fail("Messaggio oltre il limite di risposta MCP");
    // Adds 24 bytes to the compact text, well within the 256 held back. It goes on the first
    // message kept, which the sort below may move from the front.
    if (thread.truncated) kept.front()["thread_truncated"] = true;

    auto date_of = [](const Json& object) -> std::string {
        auto it = object.find("date");
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // Dates are compared as text, and a message without one counts as an empty string and comes
    // first. The stable sort leaves equal dates in the store's order.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const Json& a, const Json& b) { return date_of(a) < date_of(b); });
    Json list = Json::array();
    for (auto& object : kept) list.push_back(std::move(object));
    return tool_json_text(list);
}

}  // namespace quillery::mcp
