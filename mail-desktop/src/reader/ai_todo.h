// A to-do drawn by the local model from the open message: the job, and the
// new-task sheet it opens already filled in (nothing is stored until the
// user saves it).
#pragma once

#include "engine/ai_job.h"
#include "models/message.h"
#include "models/task.h"
#include "prompt/task_prompts.h"

#include <date/tz.h>

#include <expected>
#include <optional>
#include <string>

namespace quillery {

class Shell;
struct ReaderPaneState;

// Does nothing while another AI to-do runs.
void create_ai_todo(ReaderPaneState& reader, Shell& shell, const MailMessage& message);

// Ends the job with the model's answer or an error text.
void finish_ai_todo(ReaderPaneState& reader, Shell& shell, const MailMessage& message,
                    const std::expected<std::string, std::string>& result);

// Without a suggestion the task is the message's subject, created by "Tu". A
// due date counts from yesterday to 366 days ahead (local dates) and falls
// at 18:00 local time.
TaskItem task_from_ai_result(const MailMessage& message, const std::optional<TaskSuggestion>& suggestion, UtcTime now,
                             const date::time_zone* zone);

// "Tuesday 3 March 2026 (2026-03-03)", the local date in English.
std::string todo_today_text(UtcTime now, const date::time_zone* zone);

}  // namespace quillery
