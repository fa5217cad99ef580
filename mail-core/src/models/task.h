// A to-do of the task board, optionally drawn from a message; the row of
// table `task`. And the in-memory input of task scoring.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "models/json_form.h"
#include "models/store_time.h"

namespace quillery {

enum class TaskStatus { todo, doing, waiting, done };
enum class TaskPriority { low, normal, high, urgent };

std::string_view to_string(TaskStatus status);
std::optional<TaskStatus> parse_task_status(std::string_view name);
std::string_view to_string(TaskPriority priority);
std::optional<TaskPriority> parse_task_priority(std::string_view name);

struct TaskItem {
    std::string id;
    std::string title;
    std::string notes;
    TaskStatus status = TaskStatus::todo;
    TaskPriority priority = TaskPriority::normal;
    std::vector<std::string> labels;
    std::optional<UtcTime> dueDate;
    std::optional<std::int64_t> estimatedMinutes;
    std::optional<std::string> sourceMessageId;
    std::optional<std::string> accountId;
    std::optional<std::string> sourceSubject;
    std::optional<std::string> sourceFrom;  // "Name <address>" or the bare address
    std::optional<UtcTime> sourceDate;
    std::string createdBy;  // "Tu", "Quillery AI" or the agent's name
    UtcTime createdAt{};
    UtcTime updatedAt{};
    std::optional<UtcTime> completedAt;
    double sortOrder = 0.0;

    bool operator==(const TaskItem&) const = default;
};

struct TaskScoreContext {
    // Lower-cased contact address to the number of mails sent to it.
    std::map<std::string, std::uint64_t> sentCounts;
    UtcTime now{};
};

// No contacts; `now` read from the system clock at the call.
TaskScoreContext empty_task_score_context();

Json to_json(const TaskItem& task);
template <>
Result<TaskItem> from_json<TaskItem>(const Json& value);
template <>
Result<TaskItem> from_json_text<TaskItem>(std::string_view text);

}  // namespace quillery
