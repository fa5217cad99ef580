// One task on the board: the card with its tooltip, due item and source line,
// the placeholder left while it is dragged, the landing animation, and the
// lifted copy that follows the pointer.
#pragma once

#include "models/task.h"
#include "qui/element.h"
#include "tasks/task_score.h"

#include <date/tz.h>

#include <QSizeF>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

class Shell;
struct TaskEditor;

using RankedTask = std::pair<TaskItem, TaskScore>;

// The drag payload of a task card.
struct DraggedTask {
    TaskItem task;
    std::string id;
    std::vector<ScoreFactor> factors;
    std::vector<std::string> reasons;
    std::int64_t score = 0;
    std::uint8_t band = 4;
    std::optional<QSizeF> card_size;
};

DraggedTask dragged_task(const RankedTask& entry);

enum class DueUrgency : std::uint8_t { Overdue, Soon, Later };
struct DueItem {
    std::string text;  // "Oggi", "Domani", "Ieri" (translated) or the short date
    DueUrgency urgency = DueUrgency::Later;
};
// The due item of a task that has a due date, at `now` in `zone`.
DueItem due_item(const TaskItem& task, UtcTime now, const date::time_zone* zone);

// "Punteggio 72/100 · Scaduto da 3 giorni, ...", or the title without
// reasons; then, on a line of its own, the due day and the estimate.
std::string task_card_tooltip(const RankedTask& entry, UtcTime now, const date::time_zone* zone);

// A digest of what a card's height depends on, in the language digested as `language`.
std::uint64_t task_card_content(const RankedTask& entry, std::uint64_t language);

// The sender's display name from "Name <address>, ..." or the text as stored.
std::string task_source_name(const std::string& source_from);

// In the lifted preview the body has no ids or tooltips: nothing in it may
// take the pointer from the columns it is dropped on.
qui::AnyElement render_task_card_body(const TaskItem& task, int band, bool lifted = false);
qui::AnyElement render_task_card(Shell& shell, TaskEditor& editor, const RankedTask& entry, qui::Window& window);

// The drag's start: marks the dragged card and closes the card menu (once).
void start_task_drag(TaskEditor& editor, Shell& shell, const std::string& task_id);
// The lifted card under the pointer, at the card's last drawn size.
qui::AnyElement build_drag_preview(Shell& shell, TaskEditor& editor, const DraggedTask& payload, qui::Window& window);
qui::AnyElement render_lifted_card(const DraggedTask& dragged);

// A drop on a status column.
void drop_task_on_column(TaskEditor& editor, Shell& shell, TaskStatus column, const DraggedTask& payload);

}  // namespace quillery
