/*
 * Defines the JSON form of a message filter and of a saved filter, plus the names of the two enums
 * a filter uses. Each record type has a table pairing members with keys, and the macros at the end
 * are given the same types.
 */
#include "models/filter.h"

#include "models/record_forms.h"

namespace quillery {

QUILLERY_DEFINE_ENUM_NAMES(FilterPeriod, parse_filter_period)
QUILLERY_DEFINE_ENUM_NAMES(FilterReadState, parse_filter_read_state)

namespace json_form {

std::span<const Field<MessageFilter>> RecordForm<MessageFilter>::fields() {
    // No key is required, so a filter may be stored with only some criteria and the others take
    // their defaults. A new criterion should be marked `defaulted` as well, or filters stored
    // before it would lack a required key. The array size has to grow with the entries.
    static constexpr std::array<Field<MessageFilter>, 11> table{
        field<&MessageFilter::from>("from", Presence::defaulted),
        field<&MessageFilter::to>("to", Presence::defaulted),
        field<&MessageFilter::subject>("subject", Presence::defaulted),
        field<&MessageFilter::words>("words", Presence::defaulted),
        field<&MessageFilter::without>("without", Presence::defaulted),
        field<&MessageFilter::period>("period", Presence::defaulted),
        field<&MessageFilter::read>("read", Presence::defaulted),
        field<&MessageFilter::flagged>("flagged", Presence::defaulted),
        field<&MessageFilter::attachments>("attachments", Presence::defaulted),
        field<&MessageFilter::unanswered>("unanswered", Presence::defaulted),
        field<&MessageFilter::label>("label", Presence::defaulted),
    };
    return table;
}

std::span<const Field<SavedFilter>> RecordForm<SavedFilter>::fields() {
    // Only `id` and `name` lack the `defaulted` mark; a saved filter without criteria, folder or
    // accounts still reads. The table is static because the span returned here refers to it.
    static constexpr std::array<Field<SavedFilter>, 5> table{
        field<&SavedFilter::id>("id"),
        field<&SavedFilter::name>("name"),
        field<&SavedFilter::filter>("filter", Presence::defaulted),
        field<&SavedFilter::folder>("folder", Presence::defaulted),
        field<&SavedFilter::accounts>("accounts", Presence::defaulted),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(MessageFilter)
QUILLERY_DEFINE_JSON_FORM(SavedFilter)

}  // namespace quillery
