/*
 * Gives ComposerState its JSON form through one table that ties each key to a member, used for
 * both writing and strict reading. The text is stored with an outbox item, so changing a key or a
 * name affects rows already saved.
 */
#include "composer/composer_state.h"

#include "models/json_form.h"
#include "models/record_forms.h"
#include "outbox/queued_file_form.h"
#include "outbox/strict_record_text.h"

#include <array>

namespace quillery::json_form {

template <>
struct EnumForm<ComposerKind> {
    // These spellings end up in stored rows; a renamed one would no longer match them.
    static constexpr std::array<std::string_view, 5> names{"New", "Reply", "ReplyAll", "Forward", "Draft"};
};

template <>
struct RecordForm<ComposerState> {
    static constexpr std::string_view name = "ComposerState";
    static std::span<const Field<ComposerState>> fields() {
        // A new member needs its own entry and a larger size, or it is lost when a composer is
        // restored. Presence::optional marks exactly the members declared as std::optional. The
        // table is static because the returned span only points to it.
        static constexpr std::array<Field<ComposerState>, 18> table{
            strict_field<&ComposerState::kind>("kind"),
            strict_field<&ComposerState::account_id>("account_id"),
            strict_field<&ComposerState::to>("to"),
            strict_field<&ComposerState::cc>("cc"),
            strict_field<&ComposerState::bcc>("bcc"),
            strict_field<&ComposerState::subject>("subject"),
            strict_field<&ComposerState::body>("body"),
            strict_field<&ComposerState::body_format>("body_format", Presence::optional),
            strict_field<&ComposerState::quoted>("quoted"),
            strict_field<&ComposerState::show_quoted>("show_quoted"),
            strict_field<&ComposerState::include_signature>("include_signature"),
            strict_field<&ComposerState::show_cc>("show_cc"),
            strict_field<&ComposerState::in_reply_to>("in_reply_to", Presence::optional),
            strict_field<&ComposerState::references>("references"),
            strict_field<&ComposerState::original_id>("original_id", Presence::optional),
            strict_field<&ComposerState::attachments>("attachments"),
            strict_field<&ComposerState::draft>("draft", Presence::optional),
            strict_field<&ComposerState::opened_draft>("opened_draft", Presence::optional),
        };
        return table;
    }
};

}  // namespace quillery::json_form

namespace quillery {

Result<std::string> composer_state_to_json(const ComposerState& state) {
    // Stops before any text is built. queue_composed_mail answers this error with empty text and
    // still queues the mail.
    if (auto checked = check_attachment_paths(state.attachments); !checked) return fail(checked.error());
    return compact_json_text(json_form::write_record(state));
}

Result<ComposerState> composer_state_from_json(std::string_view text) {
    return json_form::read_strict_value_text<ComposerState>(text);
}

}  // namespace quillery
