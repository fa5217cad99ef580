// Flows that start in another window (the reader's AI to-do, the composer's
// assistant) and end in a sheet of the main window. They hold only a weak
// handle to it: once it is closed the request fails and nothing opens.
#pragma once

#include "core/error.h"
#include "models/task.h"

#include <memory>

namespace quillery {

class Shell;

// Opens the new to-do sheet filled from the prepared task, replacing any
// task (and sheet) that was waiting.
Result<void> queue_new_task_sheet(const std::weak_ptr<Shell>& main_window, TaskItem task);

// Brings the main window to the front and opens the AI setup sheet there.
Result<void> open_ai_setup_on_main_window(const std::weak_ptr<Shell>& main_window);

}  // namespace quillery
