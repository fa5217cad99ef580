// The texts, icons and element-id names of the task statuses and priorities.
#pragma once

#include "models/task.h"

#include <array>

namespace quillery {

// The label text is the lookup key that callers pass through t(), so it stays in Italian here
// whatever the interface language.
struct StatusOption {
    TaskStatus status;
    const char* text;     // Italian source
    const char* icon;
    const char* variant;  // element ids: "task-status-Todo"
    const char* column_empty;
};

// Row order is the contract: status_option uses the enum's numeric value as the index, so each row
// must stand at the position of its own status.
inline constexpr std::array<StatusOption, 4> kStatusOptions{{
    {TaskStatus::todo, "Da fare", "circle", "Todo", "Niente da fare"},
    {TaskStatus::doing, "In corso", "circle.lefthalf.filled", "Doing", "Trascina qui ciò su cui stai lavorando"},
    {TaskStatus::waiting, "In attesa", "hourglass", "Waiting", "In attesa di risposta da altri"},
    {TaskStatus::done, "Fatto", "checkmark.circle.fill", "Done", "I completati restano qui 14 giorni"},
}};

struct PriorityOption {
    TaskPriority priority;
    const char* text;
    const char* icon;
    // Ends the element id of a menu item: "task-priority" and "Low" give "task-priority-Low".
    const char* variant;
};

// Must follow the numeric order of TaskPriority, for the lookup in priority_option.
inline constexpr std::array<PriorityOption, 4> kPriorityOptions{{
    {TaskPriority::low, "Bassa", "arrow.down", "Low"},
    {TaskPriority::normal, "Normale", "minus", "Normal"},
    {TaskPriority::high, "Alta", "arrow.up", "High"},
    {TaskPriority::urgent, "Urgente", "exclamationmark.circle", "Urgent"},
}};

// The index is not checked, so the status must be one of the table's four, 0 to 3.
inline const StatusOption& status_option(TaskStatus status) { return kStatusOptions[static_cast<std::size_t>(status)]; }
inline const PriorityOption& priority_option(TaskPriority priority) {
    return kPriorityOptions[static_cast<std::size_t>(priority)];
}

}  // namespace quillery
