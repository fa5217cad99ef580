// The ten task categories a label can name, with their weight in the score.
#pragma once

#include <optional>
#include <string_view>

namespace quillery {

enum class TaskCategory {
    client,
    quote,
    payment,
    support,
    order,
    supplier,
    administration,
    appointment,
    internal,
    personal,
};

// The label trimmed and lower-cased, compared whole with the category words.
std::optional<TaskCategory> task_category(std::string_view label);

double task_category_weight(TaskCategory category);
// The name used in score reasons ("Fattura/Pagamento"); none for internal
// and personal.
std::optional<std::string_view> task_category_display_name(TaskCategory category);
// The category's name as a task label ("cliente", "pagamento", ...).
std::string_view task_category_label(TaskCategory category);

}  // namespace quillery
