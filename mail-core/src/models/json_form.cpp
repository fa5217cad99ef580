/*
 * Writes JSON values as compact text and reads lists of records by handing `std::vector<T>` to the
 * generic value readers, which apply the same strict rules to each element.
 */
#include "models/json_form.h"

#include "models/record_forms.h"

namespace quillery {

std::string compact_json_text(const Json& value) {
    // An indent of -1 selects the one-line form; the library's default error handler would throw
    // on ill-formed UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class T>
Result<std::vector<T>> list_from_json(const Json& value) {
    return json_form::read_value_tree<std::vector<T>>(value);
}

template <class T>
Result<std::vector<T>> list_from_json_text(std::string_view text) {
    return json_form::read_value_text<std::vector<T>>(text);
}

#define QUILLERY_LIST_FORMS(Type)                                                   \
    template Result<std::vector<Type>> list_from_json<Type>(const Json& value);     \
    template Result<std::vector<Type>> list_from_json_text<Type>(std::string_view text);

// The list templates have their bodies in this source only, so a record type needs its line here,
// or callers elsewhere compile and then fail to link.
QUILLERY_LIST_FORMS(Account)
QUILLERY_LIST_FORMS(SignatureFields)
QUILLERY_LIST_FORMS(AccountSignature)
QUILLERY_LIST_FORMS(Folder)
QUILLERY_LIST_FORMS(MailAddress)
QUILLERY_LIST_FORMS(AttachmentInfo)
QUILLERY_LIST_FORMS(MailMessage)
QUILLERY_LIST_FORMS(MailLabel)
QUILLERY_LIST_FORMS(TaskItem)
QUILLERY_LIST_FORMS(AgentDraft)
QUILLERY_LIST_FORMS(AgentAuditEntry)
QUILLERY_LIST_FORMS(AgentAccessPolicy)
QUILLERY_LIST_FORMS(MessageFilter)
QUILLERY_LIST_FORMS(SavedFilter)
QUILLERY_LIST_FORMS(PhraseCount)
QUILLERY_LIST_FORMS(ContactStyle)
QUILLERY_LIST_FORMS(WritingStyleProfile)

#undef QUILLERY_LIST_FORMS

}  // namespace quillery
