// A to-do written by the local model from the open message.
#pragma once

#include "models/message.h"
#include "models/task.h"
#include "prompt/task_prompts.h"

namespace quillery {

class MailApp;

// Marks the message's to-do as being prepared until the model has answered;
// a to-do it found is saved with the message as its source.
void create_ai_todo(MailApp& app, const MailMessage& message);

TaskItem task_from_suggestion(const TaskSuggestion& suggestion, const MailMessage& message, UtcTime now);

}  // namespace quillery
