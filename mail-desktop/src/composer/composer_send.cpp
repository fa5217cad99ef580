/*
 * Turns what a composer holds into an outbox item in three stages: checks and input on the UI
 * thread, attachment copies in the background, and the hand-over back on the UI thread.
 * send_composer starts the chain, PendingSend and StagedSend carry the data between threads, and
 * finish_composer_send either closes the window or returns the composer to the user with a dialog.
 * `sending` is on from before the copy until the outcome is known, which holds off automatic saves
 * and close requests meanwhile.
 */
#include "composer/composer_send.h"

#include "shell/shell.h"
#include "composer/composer_drafts.h"
#include "composer/send_checks.h"
#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "outbox/outbox_paths.h"
#include "outbox/staged_files.h"

#include <memory>
#include <utility>

namespace quillery {

ComposerState capture_composer_state(const DraftSnapshot& snapshot) {
    ComposerState state;
    state.kind = snapshot.kind;
    state.account_id = snapshot.account_id;
    state.to = snapshot.to;
    state.cc = snapshot.cc;
    state.bcc = snapshot.bcc;
    state.subject = snapshot.subject;
    state.body = snapshot.body_text;
    // The snapshot says "no formatting" with empty text, the state with an absent value.
    if (!snapshot.body_format.empty()) state.body_format = snapshot.body_format;
    state.quoted = snapshot.quoted;
    state.show_quoted = snapshot.show_quoted;
    state.include_signature = snapshot.include_signature;
    state.show_cc = snapshot.show_cc;
    state.in_reply_to = snapshot.in_reply_to;
    state.references = snapshot.references;
    state.original_id = snapshot.original_id;
    state.draft = snapshot.draft;
    state.opened_draft = snapshot.opened_draft;
    return state;
}

OutgoingBodies composer_bodies(const SendInput& input) {
    const ComposerState& state = input.state;
    OutgoingBodyInput body;
    body.body_text = state.body;
    body.body_format = state.body_format;
    body.body_html = input.body_html;
    // With the signature switched off, signature_account keeps its default and no account is
    // looked up.
    if (state.include_signature) body.signature_account = composer_account(input.accounts, state.account_id);
    body.quote = {input.original, state.quoted, state.kind == ComposerKind::Forward, input.language};
    return build_outgoing_bodies(body);
}

UtcTime send_time_after_delay(UtcTime now, std::uint32_t seconds) { return now + std::chrono::seconds(seconds); }

PendingSend prepare_send(const SendInput& input, const OutgoingBodies& bodies, std::filesystem::path outbox,
                         UtcTime now) {
    const ComposerState& state = input.state;
    PendingSend pending;
    // Names both the outbox row and the folder of its copies, so it has to be fixed before any
    // file is staged.
    pending.item_id = new_uuid();
    pending.account_id = state.account_id;
    pending.scheduled = input.send_at.has_value();
    // A chosen time wins over the undo delay. Without one, 12:00:00.250 and a delay of 10 seconds
    // give 12:00:10.250.
    pending.send_at = input.send_at.value_or(send_time_after_delay(now, input.undo_send_seconds));
    QueuedMail& mail = pending.mail;
    mail.to = input.to;
    mail.cc = input.cc;
    mail.bcc = input.bcc;
    mail.subject = state.subject;
    mail.body = bodies.plain;
    mail.html_body = bodies.html;
    // A forward does not answer the original, so it gets no in_reply_to; the references and
    // original_id go along for every kind.
    if (state.kind != ComposerKind::Forward) mail.in_reply_to = state.in_reply_to;
    mail.references = state.references;
    mail.original_id = state.original_id;
    if (state.draft) mail.draft_id = state.draft->id;
    pending.state = state;
    // The state has to list the staged copies, which do not exist yet; queue_composed_mail fills
    // them in.
    pending.state.attachments.clear();
    pending.outbox = std::move(outbox);
    pending.sources = input.attachments;
    // With a limit of 100, bodies of 30 leave 70 for the files. Bodies of 120 leave 0, where a
    // bare subtraction would end up as a huge number in this unsigned field.
    pending.budget = bodies.bytes() < kMailSizeLimit ? kMailSizeLimit - bodies.bytes() : 0;
    return pending;
}

StagedSend stage_pending_send(PendingSend pending) {
    // Has to finish before the return moves `pending` away, since it reads the folder, id and
    // sources from it.
    auto copies = stage_attachments(pending.outbox, pending.item_id, pending.sources, pending.budget);
    return {std::move(pending), std::move(copies)};
}

void stage_in_background(const ShellExecutor& executor, PendingSend pending, std::function<void(StagedSend)> done) {
    executor.background([pending = std::move(pending), done = std::move(done), to_ui = executor.to_ui]() mutable {
        // Shared so that copying the UI task does not copy the result. The task moves the result
        // out, so it may run only once.
        auto staged = std::make_shared<StagedSend>(stage_pending_send(std::move(pending)));
        to_ui([staged, done = std::move(done)] { done(std::move(*staged)); });
    });
}

QueueOutcome queue_composed_mail(StagedSend staged, Composer& composer, const OutboxHandOver& hand_over) {
    PendingSend& pending = staged.pending;
    // Undoes the attempt: without a stored row nothing would refer to the copied files.
    // `composer.draft` is left alone, so later saves go on with the same row.
    const auto give_back = [&](std::string body) {
        remove_outbox_folder(pending.outbox, pending.item_id);
        composer.sending = false;
        return QueueOutcome{false, send_failure(std::move(body))};
    };
    if (!staged.copies)
        return give_back(tr_args("Impossibile leggere l'allegato %@", {tr_error(staged.copies.error())}));
    // Both the mail and the restorable state name the staged copies, so a reopened composer does
    // not depend on the user's own files still being in place.
    pending.mail.attachments = *staged.copies;
    pending.state.attachments = *staged.copies;
    // The mail must not be lost over its restorable form: an unwritable
    // state queues with empty text.
    std::string state_json = composer_state_to_json(pending.state).value_or("");
    OutboxItem item = new_outbox_item(pending.item_id, pending.account_id, pending.send_at, pending.scheduled,
                                      pending.mail, std::move(state_json));
    const std::optional<Result<void>> stored = hand_over(std::move(item), composer.draft);
    // Three outcomes meet here: a held error gives the mail back, while success and an absent
    // value, meaning the main window is gone, both go on to mark the composer sent.
    if (stored && !*stored)
        return give_back(tr_args("Messaggio non messo in coda: %@", {tr_error(stored->error())}));
    composer.sent = true;
    composer.closing = true;
    return {true, std::nullopt};
}

OutboxHandOver main_window_hand_over(const Composer& composer) {
    // Captures only the shell's weak handle, so the function can outlive the composer and does not
    // keep the main window alive.
    return [weak = composer.opening.shell](OutboxItem item, std::optional<AgentDraft> draft) -> std::optional<Result<void>> {
        auto app = weak.lock();
        if (!app) return std::nullopt;
        return app->enqueue_outgoing(std::move(item), std::move(draft));
    };
}

SendInput send_input(const Composer& composer) {
    const DraftSnapshot snapshot = composer.snapshot();
    SendInput input;
    input.state = capture_composer_state(snapshot);
    input.to = composer.to->recipient_addresses();
    input.cc = composer.cc->recipient_addresses();
    input.bcc = composer.bcc->recipient_addresses();
    input.body_html = snapshot.body_html;
    // A pointer into the composer, as `accounts` is a view of data held elsewhere, so the input
    // must not outlive them. Neither reaches the background thread: composer_bodies uses them up,
    // and PendingSend has no field for them.
    if (composer.original) input.original = &*composer.original;
    input.accounts = composer.opening.accounts;
    input.attachments = composer.attachments;
    input.send_at = composer.send_at;
    input.undo_send_seconds = composer.opening.preferences.undo_send_seconds;
    input.language = current_language();
    return input;
}

void set_composer_sending(Composer& composer, bool on) {
    composer.sending = on;
    for (const RecipientFieldHandle& field : {composer.to, composer.cc, composer.bcc}) field->input->set_input_read_only(on);
    composer.subject->set_input_read_only(on);
    composer.body->set_input_read_only(on);
    composer.notify();
}

namespace {

void finish_composer_send(Composer& composer, StagedSend staged, const std::function<void()>& close_window) {
    QueueOutcome outcome = queue_composed_mail(std::move(staged), composer, main_window_hand_over(composer));
    if (outcome.close) return close_window();
    // queue_composed_mail cleared only the flag; the fields have to become editable again as well.
    set_composer_sending(composer, false);
    composer.dialog = std::move(outcome.dialog);
    composer.notify();
}

// The checks in their order, over the composer's fields and settings; the
// bodies are built once, when the size check asks for them.
SendCheckOutcome check_composer(Composer& composer, bool confirmed, std::optional<SendInput>& input,
                                std::optional<OutgoingBodies>& bodies) {
    const Preferences& preferences = composer.opening.preferences;
    const std::string body_text = composer.body->text();
    const std::string subject = composer.subject->text();
    SendCheckInput checks;
    checks.sending = [&composer] { return composer.sending; };
    checks.sent = composer.sent;
    // Turns text still being typed into recipients. The count and the validity test are callables
    // for this reason: they read the fields when asked, and so see what was committed.
    checks.commit_recipients = [&composer] {
        for (const RecipientFieldHandle& field : {composer.to, composer.cc, composer.bcc})
            if (!field->typed_recipient_text().empty()) field->commit_recipients();
    };
    checks.account_id = composer.account_id;
    checks.to_count = [&composer] { return composer.to->recipient_addresses().size(); };
    checks.invalid_recipients = [&composer] { return invalid_recipients(*composer.to, *composer.cc, *composer.bcc); };
    checks.confirmed = confirmed;
    checks.check_attachments = preferences.check_attachments;
    checks.check_subject = preferences.check_subject;
    checks.has_attachments = !composer.attachments.empty();
    checks.body_text = body_text;
    checks.subject = subject;
    // Only a failed write counts as an error; whether the composer ends up holding a row is
    // dropped.
    checks.save_draft = [&composer]() -> Result<void> {
        if (auto saved = save_composer_draft(composer, true); !saved) return std::unexpected(saved.error());
        return {};
    };
    checks.demo = composer.opening.demo;
    // Also fills the caller's `input` and `bodies`, so what is sent is exactly what was measured.
    // An outcome that proceeds must have asked for the size, because send_composer then
    // dereferences both.
    checks.body_bytes = [&] {
        input = send_input(composer);
        bodies = composer_bodies(*input);
        return bodies->bytes();
    };
    return run_send_checks(checks);
}

}  // namespace

void send_composer(Composer& composer, bool confirmed, std::function<void()> close_window) {
    std::optional<SendInput> input;
    std::optional<OutgoingBodies> bodies;
    SendCheckOutcome checked = check_composer(composer, confirmed, input, bodies);
    if (checked.dialog) {
        composer.dialog = std::move(checked.dialog);
        composer.notify();
    }
    if (!checked.proceed) return;
    // Looked up before anything changes: with the main window gone, the chosen time is kept and
    // the fields stay editable.
    auto app = composer.opening.shell.lock();
    if (!app) return;
    // `input` already holds the chosen time. Clearing it here limits it to this attempt, so a
    // plain send after a failure uses the undo delay.
    composer.send_at.reset();
    PendingSend pending = prepare_send(*input, *bodies, app->outbox_folder(), composer.opening.executor.utc_now());
    set_composer_sending(composer, true);
    // Weak, so the copy does not keep the composer alive; the hand-over runs only if it still
    // exists when the files are ready.
    std::weak_ptr<Composer> weak = std::static_pointer_cast<Composer>(composer.shared_from_this());
    stage_in_background(composer.opening.executor, std::move(pending),
                        [weak, close_window = std::move(close_window)](StagedSend staged) {
                            if (auto alive = weak.lock()) finish_composer_send(*alive, std::move(staged), close_window);
                        });
}

}  // namespace quillery
