// The field tables and enumeration names of every record, for the reader in
// json_reader.h. Internal to the models sources.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "models/json_reader.h"
#include "models/models.h"

namespace quillery::json_form {

template <>
struct EnumForm<MailProvider> {
    // The names stand in the order in which MailProvider declares its enumerators, from "aruba" at
    // 0 to "ovh" at 15, so the value of an enumerator is also the position of its name. Keep both
    // lists in step when a provider is added: a 17th name does not compile until the size is
    // raised, while a size raised without a name leaves an empty string at the end.
    static constexpr std::array<std::string_view, 16> names{
        "aruba", "arubaPEC", "gmail", "hostinger", "custom", "icloud", "yahoo", "aol",
        "fastmail", "gmx", "webde", "orange", "libero", "virgilio", "tiscali", "ovh"};
};
template <>
struct EnumForm<FolderRole> {
    static constexpr std::array<std::string_view, 7> names{"inbox", "sent", "drafts", "archive",
                                                           "trash", "junk", "other"};
};
template <>
struct EnumForm<SignatureKind> {
    // Same order as SignatureKind in signature.h: none is 0 and builder is 3. to_string and
    // parse_signature_kind, generated in signature.cpp, take their names from this form.
    static constexpr std::array<std::string_view, 4> names{"none", "text", "html", "builder"};
};
template <>
struct EnumForm<TaskStatus> {
    static constexpr std::array<std::string_view, 4> names{"todo", "doing", "waiting", "done"};
};
template <>
struct EnumForm<TaskPriority> {
    static constexpr std::array<std::string_view, 4> names{"low", "normal", "high", "urgent"};
};
template <>
struct EnumForm<DraftStatus> {
    static constexpr std::array<std::string_view, 4> names{"pending", "opened", "discarded", "sent"};
};
template <>
struct EnumForm<AgentAccessMode> {
    static constexpr std::array<std::string_view, 3> names{"off", "timed", "always"};
};
template <>
struct EnumForm<FilterPeriod> {
    static constexpr std::array<std::string_view, 8> names{
        "any", "today", "week", "month", "quarter", "year", "olderThanMonth", "olderThanYear"};
};
template <>
struct EnumForm<FilterReadState> {
    // "any" is also a name in the FilterPeriod table. The two do not clash, because each
    // enumeration has a specialization and a table of its own.
    static constexpr std::array<std::string_view, 3> names{"any", "unread", "read"};
};
template <>
struct EnumForm<StyleRegister> {
    static constexpr std::array<std::string_view, 4> names{"tu", "lei", "mixed", "unknown"};
};

// Declares the full specialization for one record. The name is the C++ type name turned into text,
// so MailLabel gives "MailLabel" and renaming the type changes it too. fields() is only declared
// here, and the source file of the record has to define it, as signature.cpp does for its two
// records; without that definition a use fails at link time. The macro ends without a semicolon,
// which each use supplies.
#define QUILLERY_RECORD_FORM(Type)                       \
    template <>                                          \
    struct RecordForm<Type> {                            \
        static constexpr std::string_view name = #Type; \
        static std::span<const Field<Type>> fields();    \
    }

// A new record needs a line here before its form is first used, since a specialization must be
// declared before anything would instantiate the primary template for that type.
QUILLERY_RECORD_FORM(Account);
QUILLERY_RECORD_FORM(SignatureFields);
QUILLERY_RECORD_FORM(AccountSignature);
QUILLERY_RECORD_FORM(Folder);
QUILLERY_RECORD_FORM(MailAddress);
QUILLERY_RECORD_FORM(AttachmentInfo);
QUILLERY_RECORD_FORM(MailMessage);
QUILLERY_RECORD_FORM(MailLabel);
QUILLERY_RECORD_FORM(TaskItem);
QUILLERY_RECORD_FORM(AgentDraft);
QUILLERY_RECORD_FORM(AgentAuditEntry);
QUILLERY_RECORD_FORM(AgentAccessPolicy);
QUILLERY_RECORD_FORM(MessageFilter);
QUILLERY_RECORD_FORM(SavedFilter);
QUILLERY_RECORD_FORM(PhraseCount);
QUILLERY_RECORD_FORM(ContactStyle);
QUILLERY_RECORD_FORM(WritingStyleProfile);

#undef QUILLERY_RECORD_FORM

}  // namespace quillery::json_form

// The public entry points of one record type, defined in its source file.
#define QUILLERY_DEFINE_JSON_FORM(Type)                                                   \
    Json to_json(const Type& record) { return json_form::write_record(record); }         \
    template <>                                                                           \
    Result<Type> from_json<Type>(const Json& value) {                                     \
        return json_form::read_value_tree<Type>(value);                                   \
    }                                                                                     \
    template <>                                                                           \
    Result<Type> from_json_text<Type>(std::string_view text) {                            \
        return json_form::read_value_text<Type>(text);                                    \
    }

// to_string and parse_<name> of one enumeration.
#define QUILLERY_DEFINE_ENUM_NAMES(Type, parse_name)                                       \
    std::string_view to_string(Type value) { return json_form::enum_name(value); }        \
    std::optional<Type> parse_name(std::string_view name) {                                \
        return json_form::enum_from_name<Type>(name);                                     \
    }
