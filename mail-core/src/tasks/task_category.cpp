/*
 * Maps free-text labels to categories, and categories to their score data, from one constant
 * table. task_category searches the words of the rows, while the three accessors go through info,
 * which uses the enum value as an index. Both directions depend on the same rows, and the rows
 * must stand in enum order.
 */
#include "tasks/task_category.h"

#include "core/unicode.h"

#include <array>
#include <initializer_list>

namespace quillery {
namespace {

struct CategoryInfo {
    TaskCategory category;
    std::initializer_list<std::string_view> words;
    double weight;
    // Empty for internal and personal, so a caller has to test it before dereferencing or ask just
    // for categories that have a name.
    std::optional<std::string_view> display_name;
    std::string_view label;
};

const std::array<CategoryInfo, 10>& categories() {
    static const std::array<CategoryInfo, 10> table{{
        {TaskCategory::client, {"cliente", "clienti", "client", "customer"}, 0.65, "Cliente", "cliente"},
        {TaskCategory::quote, {"preventivo", "preventivi", "quote", "estimate", "offerta"}, 0.75, "Preventivo",
         "preventivo"},
        {TaskCategory::payment,
         {"fattura", "fatture", "invoice", "payment", "pagamento", "pagamenti", "sollecito", "fattura/pagamento"},
         0.85, "Fattura/Pagamento", "pagamento"},
        {TaskCategory::support, {"assistenza", "support", "supporto", "ticket", "repair", "riparazione"}, 0.7,
         "Assistenza", "assistenza"},
        {TaskCategory::order, {"ordine", "ordini", "order", "acquisto", "purchase"}, 0.55, "Ordine", "ordine"},
        {TaskCategory::supplier, {"fornitore", "fornitori", "supplier", "vendor"}, 0.4, "Fornitore", "fornitore"},
        {TaskCategory::administration, {"amministrazione", "admin", "administration"}, 0.45, "Amministrazione",
         "amministrazione"},
        {TaskCategory::appointment, {"appuntamento", "appointment", "meeting", "riunione"}, 0.6, "Appuntamento",
         "appuntamento"},
        {TaskCategory::internal, {"interno", "internal"}, 0.3, std::nullopt, "interno"},
        {TaskCategory::personal, {"personale", "personal"}, 0.25, std::nullopt, "personale"},
    }};
    return table;
}

const CategoryInfo& info(TaskCategory category) {
    // Row 2 must be payment because payment is the third enumerator. A category inserted in the
    // enum needs its row at the same position.
    return categories()[static_cast<std::size_t>(category)];
}

}  // namespace

std::optional<TaskCategory> task_category(std::string_view label) {
    // The table words are all lower case, so the input is folded once and then compared whole: "
    // Fattura " finds payment, "fattura 12" finds nothing.
    const std::string key = unicode::to_lower(unicode::trim(label));
    for (const auto& entry : categories()) {
        for (auto word : entry.words) {
            if (word == key) {
                return entry.category;
            }
        }
    }
    return std::nullopt;
}

double task_category_weight(TaskCategory category) { return info(category).weight; }

std::optional<std::string_view> task_category_display_name(TaskCategory category) {
    return info(category).display_name;
}

std::string_view task_category_label(TaskCategory category) { return info(category).label; }

}  // namespace quillery
