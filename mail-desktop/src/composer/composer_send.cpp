#include "composer/composer_send.h"

#include "composer/send_checks.h"
#include "core/uuid.h"
#include "i18n/translator.h"
#include "outbox/outbox_paths.h"
#include "outbox/staged_files.h"

#include <memory>
#include <utility>

namespace quillery {

OutgoingBodies composer_bodies(const SendInput& input) {
    const ComposerState& state = input.state;
    OutgoingBodyInput body;
    body.body_text = state.body;
    body.body_html = input.body_html;
    if (state.include_signature) body.signature_account = composer_account(input.accounts, state.account_id);
    body.quote = {input.original, state.quoted, state.kind == ComposerKind::Forward, input.language};
    return build_outgoing_bodies(body);
}

UtcTime send_time_after_delay(UtcTime now, std::uint32_t seconds) { return now + std::chrono::seconds(seconds); }

PendingSend prepare_send(const SendInput& input, const OutgoingBodies& bodies, std::filesystem::path outbox,
                         UtcTime now) {
    const ComposerState& state = input.state;
    PendingSend pending;
    pending.item_id = new_uuid();
    pending.account_id = state.account_id;
    pending.scheduled = input.send_at.has_value();
    pending.send_at = input.send_at.value_or(send_time_after_delay(now, input.undo_send_seconds));
    QueuedMail& mail = pending.mail;
    mail.to = input.to;
    mail.cc = input.cc;
    mail.bcc = input.bcc;
    mail.subject = state.subject;
    mail.body = bodies.plain;
    mail.html_body = bodies.html;
    if (state.kind != ComposerKind::Forward) mail.in_reply_to = state.in_reply_to;
    mail.references = state.references;
    mail.original_id = state.original_id;
    if (state.draft) mail.draft_id = state.draft->id;
    pending.state = state;
    pending.state.attachments.clear();
    pending.outbox = std::move(outbox);
    pending.sources = input.attachments;
    pending.budget = bodies.bytes() < kMailSizeLimit ? kMailSizeLimit - bodies.bytes() : 0;
    return pending;
}

StagedSend stage_pending_send(PendingSend pending) {
    auto copies = stage_attachments(pending.outbox, pending.item_id, pending.sources, pending.budget);
    return {std::move(pending), std::move(copies)};
}

void stage_in_background(const ShellExecutor& executor, PendingSend pending, std::function<void(StagedSend)> done) {
    executor.background([pending = std::move(pending), done = std::move(done), to_ui = executor.to_ui]() mutable {
        auto staged = std::make_shared<StagedSend>(stage_pending_send(std::move(pending)));
        to_ui([staged, done = std::move(done)] { done(std::move(*staged)); });
    });
}

QueueOutcome queue_composed_mail(StagedSend staged, DraftBook& book, const OutboxHandOver& hand_over) {
    PendingSend& pending = staged.pending;
    const auto give_back = [&](std::string body) {
        remove_outbox_folder(pending.outbox, pending.item_id);
        book.sending = false;
        return QueueOutcome{false, send_failure(std::move(body))};
    };
    if (!staged.copies)
        return give_back(tr_args("Impossibile leggere l'allegato %@", {staged.copies.error().full()}));
    pending.mail.attachments = *staged.copies;
    pending.state.attachments = *staged.copies;
    // The mail must not be lost over its restorable form: an unwritable
    // state queues with empty text.
    std::string state_json = composer_state_to_json(pending.state).value_or("");
    OutboxItem item = new_outbox_item(pending.item_id, pending.account_id, pending.send_at, pending.scheduled,
                                      pending.mail, std::move(state_json));
    const std::optional<Result<void>> stored = hand_over(std::move(item), book.draft);
    if (stored && !*stored)
        return give_back(tr_args("Messaggio non messo in coda: %@", {stored->error().full()}));
    book.sent = true;
    book.closing = true;
    return {true, std::nullopt};
}

}  // namespace quillery
