// list_tasks, messages_to_triage, create_task, update_task, mark_triaged.
#include <fmt/format.h>

#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/json_text.h"
#include "lib/message_json.h"
#include "lib/task_json.h"
#include "lib/tool_handlers.h"
#include "lib/unicode_text.h"
#include "tasks/new_task.h"
#include "tasks/task_score.h"

namespace quillery::mcp {
namespace {

// Cap on the body of each message, not on the whole reply.
constexpr std::size_t kTriageExcerptLimit = 3000;

// No "status" argument gives an empty optional, which update_task reads as leave the stored status
// alone.
std::optional<TaskStatus> status_argument(const Json& args) {
    auto text = optional_string_argument(args, "status");
    return text ? parse_task_status(*text) : std::nullopt;
}

// The fallback is used only when the argument is absent; an unknown word is an error. create_task
// passes normal, while update_task passes the task's current priority so that leaving it out
// changes nothing.
Result<TaskPriority> priority_argument(const Json& args, TaskPriority fallback) {
    auto text = optional_string_argument(args, "priority");
    if (!text) return fallback;
    auto priority = parse_task_priority(*text);
    if (!priority) return fail("unknown variant `" + *text + "`, expected one of `low`, `normal`, `high`, `urgent`");
    return *priority;
}

}  // namespace

Result<std::string> list_tasks_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    std::optional<TaskStatus> status;
    // An absent status means no filter, so the optional stays empty and goes to the store that
    // way.
    if (auto text = optional_string_argument(args, "status")) {
        status = parse_task_status(*text);
        if (!status) return fail("unknown variant `" + *text + "`, expected one of `todo`, `doing`, `waiting`, `done`");
    }
    auto tasks = context.server.store.agent_tasks(status, context.scope());
    if (!tasks) return fail(tasks.error());
    auto score_context = context.server.store.agent_task_score_context(context.allowed_ids);
    if (!score_context) return fail(score_context.error());
    // Ranking covers the whole result before the limit is applied. Cutting first would drop tasks
    // by store order instead of by rank.
    const auto ranked = rank_tasks(*tasks, *score_context);
    // Thirty tasks are returned when the agent names no limit.
    const std::uint64_t limit = as_count(limit_argument(args, 30));
    Json list = Json::array();
    for (const auto& [task, score] : ranked) {
        if (list.size() >= limit) break;
        list.push_back(ranked_task_json(task, score));
    }
    return tool_json_text(list);
}

Result<std::string> messages_to_triage_tool(const ToolContext& context) {
    const std::int64_t days = days_argument(context.arguments, 7);
    const std::uint64_t limit = as_count(limit_argument(context.arguments, 15));
    // Here the limit goes to the store along with the allowed accounts, since no later ranking
    // needs the full set.
    auto messages = context.server.store.agent_triage_candidates(days, context.allowed_ids, limit);
    if (!messages) return fail(messages.error());
    Json list = Json::array();
    for (const auto& message : *messages) {
        list.push_back(message_excerpt_json(message, context.account_addresses, kTriageExcerptLimit));
    }
    return tool_json_text(list);
}

// Builds the whole task in memory and checks every argument before the insert, so a bad priority
// or date leaves nothing behind.
Result<std::string> create_task_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    TaskItem task = new_task(std::string(unicode::trim(required_string_argument(args, "title"))),
                             context.server.agent_name);
    const auto message_id = optional_string_argument(args, "message_id");
    if (message_id) {
        // The lookup goes through the context, so a message outside the allowed accounts stops the
        // call before its data reaches the task.
        auto source = context.allowed_message(*message_id);
        if (!source) return fail(source.error());
        task = with_source_message(std::move(task), *source);
    } else if (context.policy.allowedAccountIds) {
        return fail("Un to-do senza email di origine richiede accesso a tutti gli account");
    }
    task.notes = optional_string_argument(args, "notes").value_or("");
    task.labels = task_labels_argument(args);
    auto priority = priority_argument(args, TaskPriority::normal);
    if (!priority) return fail(priority.error());
    task.priority = *priority;
    if (auto due = optional_string_argument(args, "due_date")) {
        auto parsed = parse_due_date(*due);
        if (!parsed) return fail(parsed.error());
        // An empty due_date parses to an empty optional, which leaves the task without a date.
        task.dueDate = *parsed;
    }
    if (const Json* minutes = argument_value(args, "estimated_minutes"); minutes && minutes->is_number_integer()) {
        task.estimatedMinutes = minutes->get<std::int64_t>();
    }

    auto written = context.server.store.insert_agent_task(task, context.scope());
    if (!written) return fail(written.error());
    // Three outcomes are possible: an error, false for a task too similar to an existing one, and
    // true for a new row. The duplicate is reported as a normal answer, so the agent has no error
    // to retry.
    if (!*written) return std::string("Esiste già un to-do simile: non duplicato.");
    auto score_context = context.server.store.agent_task_score_context(context.allowed_ids);
    if (!score_context) return fail(score_context.error());
    // The score is worked out only for the reply text, with the same kind of context list_tasks
    // uses.
    const TaskScore score = score_task(task, *score_context);
    return fmt::format("To-do creato ({}) · {}, punteggio {}.", task.id, task_tier_label(score.band), score.score);
}

// Loads the task, changes the fields that were sent and saves the whole item. Fields not sent keep
// their loaded values, and any argument error returns before the save.
Result<std::string> update_task_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    const std::string task_id = required_string_argument(args, "task_id");
    auto found = context.server.store.agent_task_by_id(task_id, context.scope());
    if (!found) return fail(found.error());
    // A task that does not exist and one outside the agent's scope give the same answer, so the
    // reply does not reveal which it was.
    if (!*found) return fail("To-do non trovato o non consentito");
    // The first star opens the Result and the second the optional, both checked above.
    TaskItem task = std::move(**found);

    if (auto title = optional_string_argument(args, "title")) task.title = std::string(unicode::trim(*title));
    if (auto notes = optional_string_argument(args, "notes")) task.notes = *notes;
    if (auto status = status_argument(args)) task.status = *status;
    auto priority = priority_argument(args, task.priority);
    if (!priority) return fail(priority.error());
    task.priority = *priority;
    // Presence is tested first because task_labels_argument returns an empty list for a missing
    // argument too. An empty array therefore clears the labels, while leaving the argument out
    // keeps them.
    if (argument_value(args, "labels")) task.labels = task_labels_argument(args);
    if (auto due = optional_string_argument(args, "due_date")) {
        auto parsed = parse_due_date(*due);
        if (!parsed) return fail(parsed.error());
        // An empty text assigns an empty optional and so removes the due date.
        task.dueDate = *parsed;
    }
    if (auto saved = context.server.store.upsert_task(task); !saved) return fail(saved.error());
    return fmt::format("To-do aggiornato ({}).", task.id);
}

Result<std::string> mark_triaged_tool(const ToolContext& context) {
    // at() throws if the key is missing. It relies on the catalogue listing message_ids as
    // required and on dispatch_tool validating before the handler runs.
    const Json& ids = context.arguments.at("message_ids");
    std::vector<std::string> resolved;
    for (const auto& id : ids) {
        auto message = context.allowed_message(id.get<std::string>());
        // All ids are resolved before anything is recorded, so one message that is not allowed
        // leaves the whole batch unmarked.
        if (!message) return fail(message.error());
        resolved.push_back(message->id);
    }
    auto marked = context.server.store.record_task_scans(resolved, 0);
    if (!marked) return fail(marked.error());
    return fmt::format("{} email segnate come esaminate.", ids.size());
}

}  // namespace quillery::mcp
