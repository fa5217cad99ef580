// How pressing a task is: a score from 0 to 100 made of five weighted
// factors, a band from 1 (most pressing) to 4, and up to three reasons in
// Italian, strongest first.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "models/task.h"

namespace quillery {

struct ScoreFactor {
    std::string name;  // "Urgenza", "Importanza", "Relazione", "Attesa", "Rapidità"
    double value = 0.0;
    double weight = 0.0;

    bool operator==(const ScoreFactor&) const = default;
};

struct TaskScore {
    std::vector<ScoreFactor> factors;
    std::vector<std::string> reasons;
    std::int64_t score = 0;
    std::uint8_t band = 4;

    bool operator==(const TaskScore&) const = default;
};

// Scored at `context.now`; the due-date reason reads calendar dates in the
// system's local time zone.
TaskScore score_task(const TaskItem& task, const TaskScoreContext& context);

// Every task with its score, by score (highest first), then due date
// (earliest first, tasks without one last), then creation time.
std::vector<std::pair<TaskItem, TaskScore>> rank_tasks(const std::vector<TaskItem>& tasks,
                                                       const TaskScoreContext& context);

}  // namespace quillery
