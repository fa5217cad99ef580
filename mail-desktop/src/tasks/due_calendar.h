// The month calendar of the task sheet's due-date menu: month title and
// arrows, weekday heads, the day grid, the time field and "Rimuovi scadenza".
#pragma once

#include "qui/element.h"
#include "tasks/task_editor_state.h"
#include "ui/dropdown.h"

#include <date/date.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

class Shell;

// "Dicembre 2026", "December 2026", "12月 2026".
std::string calendar_title(std::string_view language, date::year_month_day month);

// The weeks shown for the month of `month`, Monday first: 4 to 6 rows.
std::vector<std::array<date::year_month_day, 7>> calendar_weeks(date::year_month_day month);

// "task-cal-2026-03-14".
std::string calendar_day_id(date::year_month_day day);

std::vector<qui::AnyElement> render_due_calendar(Shell& shell, TaskEditor& editor, const DropdownStateHandle& menu,
                                                 qui::Window& window);

}  // namespace quillery
