// How the server shows tasks to agents, and the task arguments it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "models/task.h"
#include "tasks/task_score.h"

namespace quillery::mcp {

Json task_json(const TaskItem& task);
Json ranked_task_json(const TaskItem& task, const TaskScore& score);
// "P2 · Alta".
std::string task_tier_label(int band);

// An empty text is no due date; else the date at 18:00 local time, in UTC.
Result<std::optional<UtcTime>> parse_due_date(std::string_view text);
// The due date as a local calendar date, "%Y-%m-%d".
std::string local_due_date(UtcTime due);

// A category word becomes the category's name; any other label is trimmed
// and lower-cased.
std::string task_label_text(std::string_view label);
std::vector<std::string> task_labels_argument(const Json& arguments);

}  // namespace quillery::mcp
