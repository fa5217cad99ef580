// A MailApp whose outbox sends through a transport of the test's own, with
// helpers that stage and queue a mail the way the composer hands one over.
#pragma once

#include "composer/composer_state.h"
#include "core/uuid.h"
#include "outbox/queued_mail.h"
#include "outbox/staged_files.h"
#include "view_harness.h"

#include <fstream>

#include <mutex>

namespace quillery::test {

// Records every mail handed to send_mail and answers with the outcome or
// error the test sets, or hands it to `on_send`; every other operation fails
// as offline.
class SendRecorder final : public MailTransport {
public:
    struct Sent {
        OutgoingMail mail;
        std::optional<MailMessage> answered;
    };
    Result<SyncSummary> sync_all_accounts(const MailArchive&) override { return SyncSummary{}; }
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage&) override { return offline(); }
    Result<void> store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) override {
        return offline();
    }
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail& mail,
                                  const std::optional<MailMessage>& answered) override {
        if (on_send) return on_send(mail);
        sent.push_back({mail, answered});
        if (error) return fail(*error);
        SendOutcome outcome;
        outcome.message_id = "<m@localhost>";
        outcome.warnings = warnings;
        return outcome;
    }
    Result<void> add_account(const MailArchive&, const Account&, std::string_view) override { return offline(); }
    Result<void> update_account(const MailArchive&, const Account&, std::optional<std::string_view>) override {
        return offline();
    }
    Result<void> remove_account(const MailArchive&, const std::string&) override { return offline(); }
    Result<void> test_account(const Account&, std::string_view) override { return offline(); }
    Result<void> move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) override {
        return offline();
    }
    Result<void> delete_on_server(const MailArchive&, const std::vector<MailMessage>&) override { return offline(); }
    Result<std::string> fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo&) override {
        return offline();
    }
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive&, const MailMessage&) override {
        return offline();
    }
    Result<std::uint64_t> sync_folder(const MailArchive&, const Folder&) override { return offline(); }
    Result<void> watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) override {
        return offline();
    }

    std::vector<Sent> sent;
    std::optional<std::string> error;
    std::vector<std::string> warnings;
    // Stands in for the recording when set (a server of the test's own making).
    std::function<Result<SendOutcome>(const OutgoingMail&)> on_send;

private:
    static std::unexpected<Error> offline() { return fail("Trasporto offline"); }
};

// What a composer would queue: recipients, subject, attachments already staged.
struct QueuedDraft {
    std::string subject = "Preventivo";
    std::chrono::milliseconds delay{10'000};
    bool scheduled = false;
    ComposerKind kind = ComposerKind::New;
    std::vector<std::pair<std::string, std::string>> files{};  // name, content
    std::optional<std::string> original_id{}, in_reply_to{}, draft_id{};
    std::string account = "a";
    MailAddress to{std::string("Luca"), "luca@esempio.it"};
};

// Stages the files into Outbox/<new id>/, builds the row and hands it over.
inline OutboxItem queued_item(Shell& shell, const QueuedDraft& draft) {
    const std::string id = new_uuid();
    std::vector<QueuedFile> sources;
    const auto source_dir = shell.data_paths().data_dir / ("sorgenti-" + id);
    std::filesystem::create_directories(source_dir);
    for (const auto& [name, content] : draft.files) {
        const auto path = source_dir / staged_file_name(name);
        std::ofstream(path, std::ios::binary) << content;
        sources.push_back({path.string(), name, content.size()});
    }
    QueuedMail mail;
    mail.to = {draft.to};
    mail.subject = draft.subject;
    mail.body = "Ecco il preventivo.";
    mail.html_body = "<div>Ecco il preventivo.</div>";
    mail.in_reply_to = draft.in_reply_to;
    mail.original_id = draft.original_id;
    mail.draft_id = draft.draft_id;
    auto staged = stage_attachments(shell.outbox_folder(), id, sources, kOutboxAttachmentBudget);
    EXPECT_TRUE(staged) << staged.error().full();
    mail.attachments = staged.value_or(std::vector<QueuedFile>{});
    ComposerState state;
    state.kind = draft.kind;
    state.account_id = draft.account;
    state.to = format_mail_address(draft.to);
    state.subject = draft.subject;
    state.body = mail.body;
    state.attachments = mail.attachments;
    return new_outbox_item(id, draft.account, shell.shell_executor().utc_now() + draft.delay, draft.scheduled, mail,
                           composer_state_to_json(state).value_or(""));
}

}  // namespace quillery::test
