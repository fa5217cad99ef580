/*
 * Filters the tasks by label, ranks and sorts them, and deals them into columns by status.
 * current_board_layout keeps the result in the editor and calls layout_board again only when the
 * key differs.
 */
#include "tasks/board_layout.h"

#include "shell/shell.h"
#include "tasks/task_tags.h"

#include <algorithm>

namespace quillery {

namespace {

bool passes(const TaskItem& task, const std::set<std::string>& filter) {
    if (filter.empty()) return true;
    return std::any_of(task.labels.begin(), task.labels.end(), [&](const std::string& l) { return filter.contains(l); });
}

// Tasks without a due date sort last.
UtcTime due_key(const RankedTask& entry) { return entry.first.dueDate.value_or(UtcTime::max()); }
UtcTime recent_key(const RankedTask& entry) { return entry.first.sourceDate.value_or(entry.first.createdAt); }

}  // namespace

BoardLayout layout_board(const std::vector<TaskItem>& tasks, const std::set<std::string>& label_filter, TaskSort sort,
                         const TaskScoreContext& context) {
    std::vector<TaskItem> passing;
    passing.reserve(tasks.size());
    for (const TaskItem& task : tasks)
        if (passes(task, label_filter)) passing.push_back(task);
    BoardLayout layout;
    // The later sorts are stable, so tasks with equal dates keep this ranking.
    layout.sorted = rank_tasks(passing, context);
    if (sort == TaskSort::DueDate)
        std::stable_sort(layout.sorted.begin(), layout.sorted.end(),
                         [](const RankedTask& a, const RankedTask& b) { return due_key(a) < due_key(b); });
    else if (sort == TaskSort::Recent)
        std::stable_sort(layout.sorted.begin(), layout.sorted.end(),
                         [](const RankedTask& a, const RankedTask& b) { return recent_key(a) > recent_key(b); });
    // Pointers are taken only after sorting, which would move the entries under them. They survive
    // a move of the layout, but a copy's columns would still point into the source.
    for (const RankedTask& entry : layout.sorted)
        layout.columns[static_cast<std::size_t>(entry.first.status)].push_back(&entry);
    return layout;
}

std::shared_ptr<const BoardLayout> current_board_layout(const Shell& shell, TaskEditor& editor) {
    // The time is cut to whole minutes, so frames within one minute share a key.
    BoardLayoutKey key{shell.snapshot_revision(), editor.label_filter, editor.board_sort,
                       std::chrono::floor<std::chrono::minutes>(utc_now()).time_since_epoch().count()};
    if (!editor.board_layout || !(editor.board_layout->key == key)) {
        const TaskScoreContext context = task_score_context(shell, editor);
        editor.board_layout = std::make_shared<const CachedBoardLayout>(
            CachedBoardLayout{std::move(key), layout_board(shell.snapshot().tasks, editor.label_filter, editor.board_sort, context)});
    }
    // Points at the layout but shares ownership of the whole cache entry, so a caller's layout
    // outlives its replacement in the editor.
    return {editor.board_layout, &editor.board_layout->layout};
}

}  // namespace quillery
