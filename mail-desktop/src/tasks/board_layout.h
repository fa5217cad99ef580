// The board's tasks filtered, ranked, sorted and split into the four status
// columns, and the copy of it kept between frames.
#pragma once

#include "tasks/task_card.h"
#include "tasks/task_editor_state.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillery {

class Shell;

// The filtered, ranked and sorted tasks, and each column's entries in order.
struct BoardLayout {
    std::vector<RankedTask> sorted;
    std::array<std::vector<const RankedTask*>, 4> columns;
};

BoardLayout layout_board(const std::vector<TaskItem>& tasks, const std::set<std::string>& label_filter, TaskSort sort,
                         const TaskScoreContext& context);

// What a kept layout was made from: the scores move with the clock too, so
// it is made again once a minute as well.
struct BoardLayoutKey {
    std::uint64_t data_revision = 0;
    std::set<std::string> label_filter;
    TaskSort sort = TaskSort::Priority;
    std::int64_t minute = 0;

    bool operator==(const BoardLayoutKey&) const = default;
};

struct CachedBoardLayout {
    BoardLayoutKey key;
    BoardLayout layout;
};

// The layout for the snapshot's tasks, filter and sort now, made only when its key changed.
std::shared_ptr<const BoardLayout> current_board_layout(const Shell& shell, TaskEditor& editor);

}  // namespace quillery
