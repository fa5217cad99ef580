// The sheet that creates or edits a to-do: title, property grid with its
// menus, notes, the computed priority with its explanation, and the footer.
#pragma once

#include "models/store_time.h"
#include "qui/element.h"

#include <date/tz.h>

#include <memory>
#include <string>

namespace quillery {

class Shell;
struct TaskEditor;

inline constexpr double kTaskSheetWidth = 560;

// "Nessuna", "Oggi, 18:00", "Domani, 09:05", "5 mar 2027, 18:00".
std::string due_label(const TaskEditor& editor, UtcTime now, const date::time_zone* zone);

qui::AnyElement render_task_sheet(Shell& shell, TaskEditor& editor, qui::Window& window);

// A labelled row of the property grid: a 110 px label cell and the value,
// pulled 12 px left when asked so that a control's own padding lines up.
qui::AnyElement task_property_block(const std::string& label, bool pull_left, qui::AnyElement content);
qui::AnyElement task_property_row(const std::string& label, qui::AnyElement control);

}  // namespace quillery
