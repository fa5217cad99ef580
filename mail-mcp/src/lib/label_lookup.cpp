/*
 * Turns the text an agent supplies into one of the labels passed in. resolve_label tries every id
 * before it falls back to find_label_by_name, so an exact id wins over a label that merely has
 * that text as its name.
 */
#include "lib/label_lookup.h"

#include <string>

#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/unicode_text.h"

namespace quillery::mcp {

std::optional<MailLabel> find_label_by_name(const std::vector<MailLabel>& labels, std::string_view name) {
    const std::string wanted = unicode::to_lower(name);
    for (const auto& label : labels) {
        if (unicode::to_lower(label.name) == wanted) return label;
    }
    return std::nullopt;
}

Result<MailLabel> resolve_label(const std::vector<MailLabel>& labels, std::string_view text) {
    const std::string_view trimmed = unicode::trim(text);
    for (const auto& label : labels) {
        if (label.id == trimmed) return label;
    }
    if (auto named = find_label_by_name(labels, trimmed)) return *named;
    return fail("Etichetta sconosciuta: «" + std::string(trimmed) +
                "». Usa list_labels o crea l'etichetta con create_label");
}

}  // namespace quillery::mcp
