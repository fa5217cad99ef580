/*
 * Maps the writing style records to and from JSON through one table per struct, each entry pairing
 * a member with its key. The macros and the two functions at the end work on those same records,
 * so a new member has to be entered in its struct's table as well as in the header. Members held
 * as std::optional are marked Presence::optional; the others are listed without a mark.
 */
#include "models/style_profile.h"

#include "models/record_forms.h"

namespace quillery {

// The parser's name is passed in because each enum has its own parse function, while to_string is
// overloaded by type.
QUILLERY_DEFINE_ENUM_NAMES(StyleRegister, parse_style_register)

namespace json_form {

// The table is static, so the span stays valid after the call returns.
std::span<const Field<PhraseCount>> RecordForm<PhraseCount>::fields() {
    static constexpr std::array<Field<PhraseCount>, 2> table{
        field<&PhraseCount::text>("text"),
        field<&PhraseCount::count>("count"),
    };
    return table;
}

std::span<const Field<ContactStyle>> RecordForm<ContactStyle>::fields() {
    // The key of register_ lacks the underscore, which the member needs because "register" is a
    // reserved word in C++.
    static constexpr std::array<Field<ContactStyle>, 7> table{
        field<&ContactStyle::address>("address"),
        field<&ContactStyle::name>("name", Presence::optional),
        field<&ContactStyle::messageCount>("messageCount"),
        field<&ContactStyle::greeting>("greeting", Presence::optional),
        field<&ContactStyle::closing>("closing", Presence::optional),
        field<&ContactStyle::register_>("register"),
        field<&ContactStyle::lastSent>("lastSent"),
    };
    return table;
}

std::span<const Field<WritingStyleProfile>> RecordForm<WritingStyleProfile>::fields() {
    // The length is written by hand and must grow with the list; one entry too many does not
    // compile. Records may also arrive in array form, where values carry no keys, so keep the
    // order of the entries stable.
    static constexpr std::array<Field<WritingStyleProfile>, 18> table{
        field<&WritingStyleProfile::analyzedCount>("analyzedCount"),
        field<&WritingStyleProfile::analyzedAt>("analyzedAt"),
        field<&WritingStyleProfile::language>("language"),
        field<&WritingStyleProfile::averageWords>("averageWords"),
        field<&WritingStyleProfile::medianWords>("medianWords"),
        field<&WritingStyleProfile::averageSentenceWords>("averageSentenceWords"),
        field<&WritingStyleProfile::exclamationRate>("exclamationRate"),
        field<&WritingStyleProfile::questionRate>("questionRate"),
        field<&WritingStyleProfile::emojiRate>("emojiRate"),
        field<&WritingStyleProfile::leiShare>("leiShare"),
        field<&WritingStyleProfile::overallRegister>("overallRegister"),
        field<&WritingStyleProfile::topGreetings>("topGreetings"),
        field<&WritingStyleProfile::topClosings>("topClosings"),
        field<&WritingStyleProfile::signOffName>("signOffName", Presence::optional),
        field<&WritingStyleProfile::commonPhrases>("commonPhrases"),
        field<&WritingStyleProfile::contacts>("contacts"),
        field<&WritingStyleProfile::samples>("samples"),
        field<&WritingStyleProfile::aiSummary>("aiSummary", Presence::optional),
    };
    return table;
}

}  // namespace json_form

// Placed in quillery rather than json_form, since that is where the header declares to_json and
// from_json for these records.
QUILLERY_DEFINE_JSON_FORM(PhraseCount)
QUILLERY_DEFINE_JSON_FORM(ContactStyle)
QUILLERY_DEFINE_JSON_FORM(WritingStyleProfile)

Result<WritingStyleProfile> parse_writing_style_profile(std::string_view text) {
    // A failure goes to the caller as it is; no default profile is put in its place.
    return from_json_text<WritingStyleProfile>(text);
}

std::string serialize_writing_style_profile(const WritingStyleProfile& profile) { return to_json_text(profile); }

}  // namespace quillery
