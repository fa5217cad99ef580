// The task sheet's editor: filling it when the sheet opens, the task it would
// save now, the save itself, and what each sheet and board control does.
#pragma once

#include "shell/sections.h"
#include "tasks/task_editor_state.h"
#include "tasks/task_category_table.h"

#include <date/tz.h>

#include <memory>
#include <optional>
#include <string>

namespace quillery {

class Shell;

// The handlers of the four inputs (typing, Enter, Escape), held by the editor.
void subscribe_task_editor(Shell& shell, TaskEditor& editor);
void retranslate_task_placeholders(TaskEditor& editor);

// Called by open_sheet for NewTask and TaskDetail before the sheet shows.
void prepare_task_sheet(Shell& shell, TaskEditor& editor, const SheetKind& kind);

// The task as a save would store it now; none while no task is edited.
std::optional<TaskItem> editor_task_draft(const TaskEditor& editor, const date::time_zone* zone);
bool can_save_task(const TaskEditor& editor);
// Stores the draft; only a successful write closes the sheet.
void save_task_editor(TaskEditor& editor, Shell& shell);

// The local date-time as UTC: the earlier instant when it occurs twice, none
// when the clock skips it.
std::optional<UtcTime> local_to_utc(date::local_seconds local, const date::time_zone* zone);

// Sheet controls; each does nothing while no task is edited.
void set_task_status_field(TaskEditor& editor, Shell& shell, TaskStatus status);
void set_task_priority_field(TaskEditor& editor, Shell& shell, TaskPriority priority);
void set_task_estimate_field(TaskEditor& editor, Shell& shell, std::optional<std::int64_t> minutes);
void add_custom_label(TaskEditor& editor, Shell& shell);
void toggle_label_category(TaskEditor& editor, Shell& shell, const std::string& label, TaskCategory category);
void toggle_task_label(TaskEditor& editor, Shell& shell, const std::string& label);
void shift_calendar_month(TaskEditor& editor, Shell& shell, int months);
void pick_due_day(TaskEditor& editor, Shell& shell, date::year_month_day day);
void remove_due_date(TaskEditor& editor, Shell& shell);
void toggle_score_explanation(TaskEditor& editor, Shell& shell);
void open_task_source_message(Shell& shell, const std::string& message_id);

}  // namespace quillery
