// The ten task categories as the task views show them: the label word the
// labels menu adds, the display name and the colour, in menu order.
#pragma once

#include "tasks/task_category.h"

#include <array>
#include <string_view>

namespace quillery {

struct CategoryLook {
    TaskCategory category;
    std::string_view word;   // "cliente", "pagamento", ...
    std::string_view name;   // "Cliente", "Fattura/Pagamento", ... (Italian source)
    std::string_view color;  // "#4C6FFF", ...
};

inline constexpr std::array<CategoryLook, 10> kCategoryLooks{{
    {TaskCategory::client, "cliente", "Cliente", "#4C6FFF"},
    {TaskCategory::quote, "preventivo", "Preventivo", "#34A181"},
    {TaskCategory::payment, "pagamento", "Fattura/Pagamento", "#E5484D"},
    {TaskCategory::support, "assistenza", "Assistenza", "#F2994A"},
    {TaskCategory::order, "ordine", "Ordine", "#0EA5B7"},
    {TaskCategory::supplier, "fornitore", "Fornitore", "#8E6E53"},
    {TaskCategory::administration, "amministrazione", "Amministrazione", "#6B7280"},
    {TaskCategory::appointment, "appuntamento", "Appuntamento", "#B15CF0"},
    {TaskCategory::internal, "interno", "Interno", "#64748B"},
    {TaskCategory::personal, "personale", "Personale", "#D6409F"},
}};

inline constexpr std::string_view kUncategorisedColor = "#8E8E98";

inline const CategoryLook& category_look(TaskCategory category) {
    return kCategoryLooks[static_cast<std::size_t>(category)];
}

}  // namespace quillery
