/*
 * Turns a queued mail and its staged files into the compact JSON text kept on an outbox row, and
 * reads the mail back from that text. One field table per record serves both directions, so a key
 * is named in one place. Both writers refuse attachment paths that are not valid UTF-8 before they
 * write anything. The row builder joins the mail's JSON, its recipients text and the composer's
 * own JSON into one item.
 */
#include "outbox/queued_mail.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "models/json_form.h"
#include "models/record_forms.h"
#include "outbox/queued_file_form.h"
#include "outbox/strict_record_text.h"

#include <array>

namespace quillery::json_form {

std::span<const Field<QueuedFile>> RecordForm<QueuedFile>::fields() {
    static constexpr std::array<Field<QueuedFile>, 3> table{
        strict_field<&QueuedFile::path>("path"),
        strict_field<&QueuedFile::name>("name"),
        strict_field<&QueuedFile::size>("size"),
    };
    return table;
}

// Just the four std::optional members are marked Presence::optional. The lists are required even
// when they hold nothing, so a mail without attachments still needs its "attachments" key.
template <>
struct RecordForm<QueuedMail> {
    static constexpr std::string_view name = "QueuedMail";
    static std::span<const Field<QueuedMail>> fields() {
        static constexpr std::array<Field<QueuedMail>, 11> table{
            strict_field<&QueuedMail::to>("to"),
            strict_field<&QueuedMail::cc>("cc"),
            strict_field<&QueuedMail::bcc>("bcc"),
            strict_field<&QueuedMail::subject>("subject"),
            strict_field<&QueuedMail::body>("body"),
            strict_field<&QueuedMail::html_body>("html_body", Presence::optional),
            strict_field<&QueuedMail::in_reply_to>("in_reply_to", Presence::optional),
            strict_field<&QueuedMail::references>("references"),
            strict_field<&QueuedMail::attachments>("attachments"),
            strict_field<&QueuedMail::original_id>("original_id", Presence::optional),
            strict_field<&QueuedMail::draft_id>("draft_id", Presence::optional),
        };
        return table;
    }
};

}  // namespace quillery::json_form

namespace quillery {

Result<void> check_attachment_paths(const std::vector<QueuedFile>& files) {
    for (const QueuedFile& file : files) {
        // Only the path is tested. The name goes into the error as its cause, to tell which file
        // failed.
        if (!is_valid_utf8(file.path))
            return fail(Error("Percorso dell'allegato non rappresentabile come testo Unicode", Error(file.name)));
    }
    return {};
}

Result<std::string> queued_file_to_json(const QueuedFile& file) {
    // The braces make a one-element list, so a single file passes the same check as a whole
    // mail's.
    if (auto checked = check_attachment_paths({file}); !checked) return fail(checked.error());
    return compact_json_text(json_form::write_record(file));
}

Result<std::string> queued_mail_to_json(const QueuedMail& mail) {
    if (auto checked = check_attachment_paths(mail.attachments); !checked) return fail(checked.error());
    return compact_json_text(json_form::write_record(mail));
}

Result<QueuedMail> queued_mail_from_json(std::string_view text) {
    // Reads exactly one object: an array in its place, or anything but blanks after it, fails.
    return json_form::read_strict_value_text<QueuedMail>(text);
}

std::string outbox_recipients_text(const QueuedMail& mail) {
    std::string text;
    // To, Cc and Bcc run into one text in that order, so Bcc recipients show too. With Ada in To
    // and a blank-named Cc entry, the result is "Ada, " followed by that entry's address.
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc}) {
        for (const MailAddress& address : *list) {
            if (!text.empty()) text += ", ";
            const bool named = address.name && !unicode::is_blank(*address.name);
            text += named ? *address.name : address.address;
        }
    }
    return text;
}

OutboxItem new_outbox_item(std::string id, std::string account_id, UtcTime send_at, bool scheduled,
                           const QueuedMail& mail, std::string composer_json) {
    OutboxItem item;
    item.id = std::move(id);
    item.accountId = std::move(account_id);
    item.sendAt = send_at;
    item.scheduled = scheduled;
    item.status = OutboxStatus::queued;
    item.createdAt = utc_now();
    item.subject = mail.subject;
    item.recipients = outbox_recipients_text(mail);
    // Expects paths that check_attachment_paths accepts, as a returned item has no way to report a
    // failed write.
    item.mail = queued_mail_to_json(mail).value_or(std::string());
    item.composer = std::move(composer_json);
    return item;
}

}  // namespace quillery
