#include "outbox/send_job.h"

#include "outbox/queued_mail.h"
#include "outbox/outbox_paths.h"
#include "outbox/staged_files.h"

namespace quillery {

namespace {

Result<std::vector<OutgoingAttachment>> read_staged_files(const SendJobInput& input, const QueuedMail& mail) {
    std::vector<OutgoingAttachment> attachments;
    std::uint64_t budget = kOutboxAttachmentBudget;
    for (const QueuedFile& file : mail.attachments) {
        auto placed = check_staged_path(input.outbox, input.item_id, file.path);
        auto bytes = placed ? read_file_within_limit(file.path, budget) : fail(placed.error());
        if (!bytes) return fail(Error("Allegato non trovato: " + file.name, bytes.error()));
        budget -= bytes->size();
        attachments.push_back({file.name, mime_type_for_name(file.name), std::move(*bytes)});
    }
    return attachments;
}

// Only an answer marks its original answered: a forward never carries
// In-Reply-To, so its original is not handed to the transport.
std::optional<MailMessage> answered_message(const MailArchive& store, const QueuedMail& mail) {
    if (!mail.original_id || !mail.in_reply_to) return std::nullopt;
    auto found = store.message_by_id(*mail.original_id);
    return found ? *found : std::nullopt;
}

// The row of a sent mail must not be sent again: deleted, else marked failed as sent.
void retire_sent_row(const SendJobInput& input) {
    if (input.store.delete_outbox_item(input.item_id) || input.store.delete_outbox_item(input.item_id)) return;
    (void)input.store.update_outbox_status(input.item_id, OutboxStatus::failed, input.already_sent_text, std::nullopt);
}

void mark_draft_sent(const MailArchive& store, const std::string& draft_id) {
    auto drafts = store.load_agent_drafts(std::nullopt);
    if (!drafts) return;
    for (AgentDraft& draft : *drafts) {
        if (draft.id != draft_id) continue;
        draft.status = DraftStatus::sent;
        (void)store.upsert_agent_draft(draft);
        return;
    }
}

}  // namespace

Result<SendJobReport> send_outbox_item(const SendJobInput& input) {
    auto mail = queued_mail_from_json(input.mail_json);
    if (!mail) return fail(Error("Messaggio in coda illeggibile", mail.error()));
    auto attachments = read_staged_files(input, *mail);
    if (!attachments) return fail(attachments.error());

    OutgoingMail outgoing;
    outgoing.account_id = input.account_id;
    outgoing.to = mail->to;
    outgoing.cc = mail->cc;
    outgoing.bcc = mail->bcc;
    outgoing.subject = mail->subject;
    outgoing.body = mail->body;
    outgoing.html_body = mail->html_body;
    outgoing.in_reply_to = mail->in_reply_to;
    outgoing.references = mail->references;
    outgoing.attachments = std::move(*attachments);
    // Recorded before the Sent copy: a program that ends from here on must
    // report the mail as sent, never offer to send it again.
    outgoing.on_accepted = [&input] { (void)input.store.mark_outbox_accepted(input.item_id, utc_now()); };
    auto outcome = input.transport->send_mail(input.store, outgoing, answered_message(input.store, *mail));
    if (!outcome) return fail(outcome.error());

    retire_sent_row(input);
    remove_outbox_folder(input.outbox, input.item_id);
    if (mail->draft_id) mark_draft_sent(input.store, *mail->draft_id);
    return SendJobReport{std::move(*outcome), input.scheduled};
}

}  // namespace quillery
