// The prompts that read a received email: one to-do drawn from it, and a
// short summary, with the parsers of their answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/generation.h"

namespace quillery {

struct TaskSuggestion {
    std::string title;
    std::string notes;
    std::vector<std::string> labels;
    std::optional<std::string> due;       // YYYY-MM-DD
    std::optional<std::string> priority;  // low, normal, high or urgent
    std::optional<std::int64_t> minutes;  // 2..=240
};

bool is_task_label(std::string_view text);

GenerationRequest task_extraction_request(std::string_view sender, std::string_view subject, std::string_view body,
                                          std::string_view ui_language, std::string_view today);
GenerationRequest email_summary_request(std::string_view sender, std::string_view subject, std::string_view body,
                                        std::string_view ui_language);

// None when the email asks nothing of the user or nothing usable came back.
std::optional<TaskSuggestion> parse_task_answer(std::string_view answer);
// Display lines of a complete or partial summary answer.
std::string format_summary_points(std::string_view answer);

}  // namespace quillery
