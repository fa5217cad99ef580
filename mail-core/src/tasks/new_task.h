// Creating tasks and linking them to the message they came from.
#pragma once

#include <string>

#include "models/message.h"
#include "models/task.h"

namespace quillery {

// A fresh task at `created`: new random id, status todo, priority normal, no
// labels, source or due date; sorted by its creation time in seconds.
TaskItem new_task_at(std::string title, std::string created_by, UtcTime created);
// The same at the present time of the system clock.
TaskItem new_task(std::string title, std::string created_by);

// The task with its source fields copied from the message; the sender as
// "Name <address>", or the address alone when it has no name.
TaskItem with_source_message(TaskItem task, const MailMessage& message);

}  // namespace quillery
