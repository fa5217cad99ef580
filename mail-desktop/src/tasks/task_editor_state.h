// What the task sheet edits and what the task board remembers between
// frames, held by MailApp for the life of the main window.
#pragma once

#include "input/text_input.h"
#include "models/task.h"
#include "qui/entity.h"
#include "qui/focus.h"

#include <date/date.h>

#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

// The board's sort modes, in the order of its segmented control.
enum class TaskSort : std::uint8_t { Priority = 0, DueDate = 1, Recent = 2 };

struct CardMenuAnchor {
    std::string task_id;
    QPointF position;
};

struct MovedTask {
    std::string task_id;
    std::uint64_t generation = 0;
};

using CardSizes = std::map<std::string, QSizeF>;

struct CachedBoardLayout;

struct CachedScoreContext {
    std::uint64_t data_revision = 0;
    TaskScoreContext context;
};

struct TaskEditor {
    std::optional<TaskItem> task;
    date::year_month_day due_date{};
    date::year_month_day calendar_month{};
    bool is_existing = false;
    bool has_due = false;
    std::optional<TaskItem> pending_task;
    std::vector<qui::Subscription> subscriptions;
    std::optional<CardMenuAnchor> card_menu_anchor;
    // Each card's focus by task id: it follows a card moved to another column.
    std::map<std::string, qui::FocusHandle> card_focus;
    std::optional<std::string> dragging_task_id;
    std::optional<MovedTask> last_moved_task;
    qui::Entity<TextInput> title_input, notes_input, custom_label_input, time_input;
    // Shared with the drag preview, which reads the dragged card's size.
    std::shared_ptr<CardSizes> card_sizes = std::make_shared<CardSizes>();
    std::set<std::string> label_filter;
    std::optional<CachedScoreContext> score_context;
    std::shared_ptr<const CachedBoardLayout> board_layout;
    std::uint64_t task_move_counter = 0;
    bool why_open = false;
    TaskSort board_sort = TaskSort::Priority;
};

// The four inputs and the board's start state; the inputs' events are
// subscribed once MailApp exists (subscribe_task_editor).
TaskEditor new_task_editor();

}  // namespace quillery
