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

class MailApp;

// The handlers of the four inputs (typing, Enter, Escape), held by the editor.
void subscribe_task_editor(const std::shared_ptr<MailApp>& app);
void retranslate_task_placeholders(MailApp& app);

// Called by open_sheet for NewTask and TaskDetail before the sheet shows.
void prepare_task_sheet(MailApp& app, const SheetKind& kind);

// The task as a save would store it now; none while no task is edited.
std::optional<TaskItem> editor_task_draft(const MailApp& app, const date::time_zone* zone);
bool can_save_task(const MailApp& app);
// Stores the draft; only a successful write closes the sheet.
void save_task_editor(MailApp& app);

// The local date-time as UTC: the earlier instant when it occurs twice, none
// when the clock skips it.
std::optional<UtcTime> local_to_utc(date::local_seconds local, const date::time_zone* zone);

// Sheet controls; each does nothing while no task is edited.
void set_task_status_field(MailApp& app, TaskStatus status);
void set_task_priority_field(MailApp& app, TaskPriority priority);
void set_task_estimate_field(MailApp& app, std::optional<std::int64_t> minutes);
void add_custom_label(MailApp& app);
void toggle_label_category(MailApp& app, const std::string& label, TaskCategory category);
void toggle_task_label(MailApp& app, const std::string& label);
void shift_calendar_month(MailApp& app, int months);
void pick_due_day(MailApp& app, date::year_month_day day);
void remove_due_date(MailApp& app);
void toggle_score_explanation(MailApp& app);
void open_task_source_message(MailApp& app, const std::string& message_id);

}  // namespace quillery
