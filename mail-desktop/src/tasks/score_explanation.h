// A task score in the user's words: one row per weighted factor, and each
// Italian reason worded in the UI language.
#pragma once

#include "models/task.h"
#include "qui/div.h"
#include "tasks/task_score.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// The signed 64-bit number between prefix and suffix, blanks around it allowed.
std::optional<std::int64_t> match_count_reason(std::string_view text, std::string_view prefix, std::string_view suffix);

std::string localize_score_reason(std::string_view reason, const TaskItem& task);

// Rounded half away from zero; saturates, and not-a-number gives 0.
std::int64_t rounded_points(double value);

qui::Div score_factor_row(const ScoreFactor& factor);

}  // namespace quillery
