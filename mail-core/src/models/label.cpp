/*
 * Pairs each listed label member with its JSON key in a fixed table that `fields` exposes as a
 * span.
 */
#include "models/label.h"

#include "models/record_forms.h"

namespace quillery {

namespace json_form {

std::span<const Field<MailLabel>> RecordForm<MailLabel>::fields() {
    static constexpr std::array<Field<MailLabel>, 5> table{
        field<&MailLabel::id>("id"),
        field<&MailLabel::name>("name"),
        field<&MailLabel::colorHex>("colorHex"),
        field<&MailLabel::description>("description"),
        field<&MailLabel::sortOrder>("sortOrder"),
    };
    // Returning a view is sound because the table is static.
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(MailLabel)

}  // namespace quillery
