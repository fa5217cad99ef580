// list_tasks, messages_to_triage, create_task, update_task, mark_triaged.
#include <fmt/format.h>

#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/agent_queries.h"
#include "lib/json_text.h"
#include "lib/message_json.h"
#include "lib/task_json.h"
#include "lib/tool_handlers.h"
#include "lib/unicode_text.h"
#include "lib/write_transaction.h"
#include "store/record_readers.h"
#include "tasks/new_task.h"
#include "tasks/task_score.h"

namespace quillery::mcp {
namespace {

constexpr std::size_t kTriageExcerptLimit = 3000;

std::optional<TaskStatus> status_argument(const Json& args) {
    auto text = optional_string_argument(args, "status");
    return text ? parse_task_status(*text) : std::nullopt;
}

Result<TaskPriority> priority_argument(const Json& args, TaskPriority fallback) {
    auto text = optional_string_argument(args, "priority");
    if (!text) return fallback;
    auto priority = parse_task_priority(*text);
    if (!priority) return fail("unknown variant `" + *text + "`, expected one of `low`, `normal`, `high`, `urgent`");
    return *priority;
}

bool is_duplicate_task(sql::Connection& db, const std::vector<TaskItem>& open, const ToolContext& context,
                       const TaskItem& task, bool has_source) {
    const std::string title = unicode::to_lower(task.title);
    for (const auto& other : open) {
        if (!task_visible_to_agent(db, other, context.policy, context.allowed_ids)) continue;
        if (unicode::to_lower(other.title) == title) return true;
        if (has_source && other.sourceMessageId && other.sourceMessageId == task.sourceMessageId) return true;
    }
    return false;
}

// The new task, its duplicate test and its scan mark in one transaction.
Result<bool> write_new_task(sql::Connection& db, const ToolContext& context, TaskItem& task, bool has_source) {
    return in_write_transaction(db, [&]() -> Result<bool> {
        auto open = open_tasks(db);
        if (!open) return fail(open.error());
        if (is_duplicate_task(db, *open, context, task, has_source)) return false;
        task.updatedAt = utc_now();
        task.completedAt.reset();
        if (auto saved = upsert_record(db, tables::task, to_json(task)); !saved) return fail(saved.error());
        if (has_source) {
            if (auto scanned = record_task_scan(db, *task.sourceMessageId, 1); !scanned) return fail(scanned.error());
        }
        return true;
    });
}

}  // namespace

Result<std::string> list_tasks_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    std::optional<TaskStatus> status;
    if (auto text = optional_string_argument(args, "status")) {
        status = parse_task_status(*text);
        if (!status) return fail("unknown variant `" + *text + "`, expected one of `todo`, `doing`, `waiting`, `done`");
    }
    auto tasks = context.server.store.load_tasks(status == TaskStatus::done);
    if (!tasks) return fail(tasks.error());
    auto ranked = context.with_db([&](sql::Connection& db) -> Result<std::vector<std::pair<TaskItem, TaskScore>>> {
        std::vector<TaskItem> kept;
        for (auto& task : *tasks) {
            const bool wanted = status ? task.status == *status : task.status != TaskStatus::done;
            if (wanted && task_visible_to_agent(db, task, context.policy, context.allowed_ids)) {
                kept.push_back(std::move(task));
            }
        }
        auto score_context = agent_task_score_context(db, context.allowed_ids);
        if (!score_context) return fail(score_context.error());
        return rank_tasks(kept, *score_context);
    });
    if (!ranked) return fail(ranked.error());
    const std::uint64_t limit = as_count(limit_argument(args, 30));
    Json list = Json::array();
    for (const auto& [task, score] : *ranked) {
        if (list.size() >= limit) break;
        list.push_back(ranked_task_json(task, score));
    }
    return tool_json_text(list);
}

Result<std::string> messages_to_triage_tool(const ToolContext& context) {
    const std::int64_t days = days_argument(context.arguments, 7);
    const std::uint64_t limit = as_count(limit_argument(context.arguments, 15));
    auto messages = context.with_db(
        [&](sql::Connection& db) { return agent_inbox_candidates(db, days, context.allowed_ids, limit, true); });
    if (!messages) return fail(messages.error());
    Json list = Json::array();
    for (const auto& message : *messages) {
        list.push_back(message_excerpt_json(message, context.account_addresses, kTriageExcerptLimit));
    }
    return tool_json_text(list);
}

Result<std::string> create_task_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    TaskItem task = new_task(std::string(unicode::trim(required_string_argument(args, "title"))),
                             context.server.agent_name);
    const auto message_id = optional_string_argument(args, "message_id");
    if (message_id) {
        auto source =
            context.with_db([&](sql::Connection& db) { return allowed_message(db, context.allowed_ids, *message_id); });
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
        task.dueDate = *parsed;
    }
    if (const Json* minutes = argument_value(args, "estimated_minutes"); minutes && minutes->is_number_integer()) {
        task.estimatedMinutes = minutes->get<std::int64_t>();
    }

    auto outcome = context.with_db([&](sql::Connection& db) -> Result<std::optional<TaskScore>> {
        auto written = write_new_task(db, context, task, message_id.has_value());
        if (!written) return fail(written.error());
        if (!*written) return std::optional<TaskScore>();
        auto score_context = agent_task_score_context(db, context.allowed_ids);
        if (!score_context) return fail(score_context.error());
        return std::optional<TaskScore>(score_task(task, *score_context));
    });
    if (!outcome) return fail(outcome.error());
    if (!*outcome) return std::string("Esiste già un to-do simile: non duplicato.");
    return fmt::format("To-do creato ({}) · {}, punteggio {}.", task.id, task_tier_label((*outcome)->band),
                       (*outcome)->score);
}

Result<std::string> update_task_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    const std::string task_id = required_string_argument(args, "task_id");
    auto found = context.with_db([&](sql::Connection& db) -> Result<std::optional<TaskItem>> {
        auto task = task_by_id(db, task_id);
        if (!task || !*task) return task;
        if (!task_visible_to_agent(db, **task, context.policy, context.allowed_ids)) return std::optional<TaskItem>();
        return task;
    });
    if (!found) return fail(found.error());
    if (!*found) return fail("To-do non trovato o non consentito");
    TaskItem task = std::move(**found);

    if (auto title = optional_string_argument(args, "title")) task.title = std::string(unicode::trim(*title));
    if (auto notes = optional_string_argument(args, "notes")) task.notes = *notes;
    if (auto status = status_argument(args)) task.status = *status;
    auto priority = priority_argument(args, task.priority);
    if (!priority) return fail(priority.error());
    task.priority = *priority;
    if (argument_value(args, "labels")) task.labels = task_labels_argument(args);
    if (auto due = optional_string_argument(args, "due_date")) {
        auto parsed = parse_due_date(*due);
        if (!parsed) return fail(parsed.error());
        task.dueDate = *parsed;
    }
    if (auto saved = context.server.store.upsert_task(task); !saved) return fail(saved.error());
    return fmt::format("To-do aggiornato ({}).", task.id);
}

Result<std::string> mark_triaged_tool(const ToolContext& context) {
    const Json& ids = context.arguments.at("message_ids");
    auto marked = context.with_db([&](sql::Connection& db) -> Result<void> {
        std::vector<std::string> resolved;
        for (const auto& id : ids) {
            auto message = allowed_message(db, context.allowed_ids, id.get<std::string>());
            if (!message) return fail(message.error());
            resolved.push_back(message->id);
        }
        return in_write_transaction(db, [&]() -> Result<void> {
            for (const auto& id : resolved) {
                if (auto scanned = record_task_scan(db, id, 0); !scanned) return scanned;
            }
            return {};
        });
    });
    if (!marked) return fail(marked.error());
    return fmt::format("{} email segnate come esaminate.", ids.size());
}

}  // namespace quillery::mcp
