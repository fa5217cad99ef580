/*
 * Turns parsed mail headers into a stored message and derives what cannot be copied straight
 * across: the id, the thread key and the readable body. `message_from_headers` takes the key from
 * `thread_key_of`, which falls back on `normalize_subject` when the headers hold no usable id, so
 * a reply and its original can still meet under one key. Two static tables pair the members of
 * attachments and messages with their JSON keys.
 */
#include "models/message.h"

#include <array>

#include "core/unicode.h"
#include "core/utf8.h"
#include "models/record_forms.h"
#include "text/html_text.h"

namespace quillery {

namespace json_form {

std::span<const Field<AttachmentInfo>> RecordForm<AttachmentInfo>::fields() {
    static constexpr std::array<Field<AttachmentInfo>, 4> table{
        field<&AttachmentInfo::section>("section"),
        field<&AttachmentInfo::filename>("filename"),
        field<&AttachmentInfo::mimeType>("mimeType"),
        field<&AttachmentInfo::size>("size", Presence::optional),
    };
    return table;
}

std::span<const Field<MailMessage>> RecordForm<MailMessage>::fields() {
    // The array count has to grow with the rows: a 24th row under a count of 23 does not compile.
    static constexpr std::array<Field<MailMessage>, 23> table{
        field<&MailMessage::id>("id"),
        field<&MailMessage::accountId>("accountId"),
        field<&MailMessage::folderId>("folderId"),
        field<&MailMessage::folderRole>("folderRole"),
        field<&MailMessage::uid>("uid"),
        field<&MailMessage::messageId>("messageId", Presence::optional),
        field<&MailMessage::inReplyTo>("inReplyTo", Presence::optional),
        field<&MailMessage::threadKey>("threadKey"),
        field<&MailMessage::subject>("subject"),
        field<&MailMessage::fromName>("fromName", Presence::optional),
        field<&MailMessage::fromAddress>("fromAddress"),
        field<&MailMessage::toList>("toList"),
        field<&MailMessage::ccList>("ccList"),
        field<&MailMessage::date>("date"),
        field<&MailMessage::isSeen>("isSeen"),
        field<&MailMessage::isFlagged>("isFlagged"),
        field<&MailMessage::isAnswered>("isAnswered"),
        field<&MailMessage::hasAttachments>("hasAttachments"),
        field<&MailMessage::snippet>("snippet"),
        field<&MailMessage::textBody>("textBody", Presence::optional),
        field<&MailMessage::htmlBody>("htmlBody", Presence::optional),
        field<&MailMessage::bodyFetched>("bodyFetched"),
        field<&MailMessage::attachments>("attachments"),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(AttachmentInfo)
QUILLERY_DEFINE_JSON_FORM(MailMessage)

std::string normalize_subject(std::string_view subject) {
    static constexpr std::array<std::string_view, 8> prefixes{"re:", "r:",  "fw:",      "fwd:",
                                                              "i:",  "inoltra:", "rif:", "aw:"};
    std::string current(unicode::trim(subject));
    // Each pass strips one prefix and trims again, so stacked ones go too: "Re: FWD: Offer"
    // becomes "FWD: Offer", then "Offer", and the third pass finds nothing to remove and returns
    // "offer".
    for (;;) {
        std::string lowered = unicode::to_lower(current);
        bool removed = false;
        for (std::string_view prefix : prefixes) {
            // Every prefix ends in a colon, so a subject such as "Review" is left whole.
            if (!lowered.starts_with(prefix)) continue;
            // The prefix is counted in characters of the current text, whose
            // lower-cased form may differ in length.
            const std::size_t cut = utf8_first_chars(current, utf8_char_count(prefix)).size();
            // The new string is built before the assignment, because the trimmed view still points
            // into `current`.
            current = std::string(unicode::trim(std::string_view(current).substr(cut)));
            removed = true;
            break;
        }
        if (!removed) return lowered;
    }
}

namespace {

// An empty or blank id counts as missing: it would group unrelated mail
// under one empty thread key.
const std::string* usable_id(const std::optional<std::string>& id) {
    // The pointer leads into the caller's optional and is good only while that optional lives
    // unchanged.
    return id && !unicode::is_blank(*id) ? &*id : nullptr;
}

std::string thread_key_of(const ParsedHeaders& headers) {
    // By mail convention the first reference is the root of the conversation, so replies at any
    // depth get the same key. If it is blank the later references are not tried, and the choice
    // passes to In-Reply-To.
    if (!headers.references.empty() && !unicode::is_blank(headers.references.front()))
        return headers.references.front();
    if (const std::string* id = usable_id(headers.inReplyTo)) return *id;
    // A message that answers nothing is keyed by its own Message-ID, the value that direct replies
    // to it carry in In-Reply-To.
    if (const std::string* id = usable_id(headers.messageId)) return *id;
    return "subject:" + normalize_subject(headers.subject);
}

}  // namespace

MailMessage message_from_headers(ParsedHeaders headers) {
    MailMessage message;
    // The id and the thread key are formed first because the moves below take the strings they
    // read out of `headers`. Folder id "f1" and UID 42 give "f1|42".
    message.id = headers.folderId + "|" + std::to_string(headers.uid);
    message.threadKey = thread_key_of(headers);
    message.accountId = std::move(headers.accountId);
    message.folderId = std::move(headers.folderId);
    message.folderRole = headers.folderRole;
    message.uid = headers.uid;
    message.messageId = std::move(headers.messageId);
    message.inReplyTo = std::move(headers.inReplyTo);
    message.subject = std::move(headers.subject);
    message.fromName = std::move(headers.fromName);
    message.fromAddress = std::move(headers.fromAddress);
    message.toList = std::move(headers.toList);
    message.ccList = std::move(headers.ccList);
    message.date = headers.date;
    message.isSeen = headers.isSeen;
    message.isFlagged = headers.isFlagged;
    message.isAnswered = headers.isAnswered;
    message.hasAttachments = headers.hasAttachments;
    return message;
}

MailAddress message_sender(const MailMessage& message) {
    return make_mail_address(message.fromName, message.fromAddress);
}

std::string message_body_text(const MailMessage& message) {
    // A text body of nothing but white space does not count, so it cannot hide a usable HTML body.
    if (message.textBody && !unicode::is_blank(*message.textBody)) {
        if (looks_like_html(*message.textBody)) return html_to_text(*message.textBody);
        return *message.textBody;
    }
    if (message.htmlBody) return html_to_text(*message.htmlBody);
    return {};
}

}  // namespace quillery
