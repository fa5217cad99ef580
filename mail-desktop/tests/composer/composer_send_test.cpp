// The composer's send up to the outbox: the checks before anything is
// written, a queued row with its copies in the mail and in the restorable
// state, the draft discarded only once the row is stored, one send in flight,
// and the failures that keep the composer open with its mail.
#include "../outbox/outbox_fixture.h"
#include "app/mail_app_options.h"
#include "composer_send_flow.h"
#include "outbox/outbox_paths.h"
#include "outbox/outbox_state.h"
#include "store/store_builders.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;
using quillery::testing::exec;

// Follows a send from the composer to its row in the outbox, with a recorder standing where the
// mail server would be. SendShell stores an account and fills a composer that passes the checks;
// the tests then alter the mail, the store or the moment of the call and look at the row, the
// draft, the copied files and the composer's flags. Nothing moves by itself: the flow's send()
// runs the copy and the hand-over, and a queued mail reaches the recorder only when a test
// advances the clock and runs the work that is due.
struct SendShell {
    std::shared_ptr<SendRecorder> transport = std::make_shared<SendRecorder>();
    // Members are built in the order they are declared, so transport has to stay above shell,
    // whose options take it.
    ViewHarness shell{false, std::nullopt, [this](MailAppOptions& o) { o.transport = transport; }};
    // Filled in the constructor's body and not here, because the composer copies the account list,
    // which holds "a" only after the account is stored and the shell has settled.
    std::optional<ComposerSendFlow> flow;

    SendShell() {
        EXPECT_TRUE(shell.store->upsert_account(sample_account("a")));
        shell.settle();
        flow.emplace(*shell.app, shell.manual, "a");
        Composer& c = composer();
        c.to->set_recipients_text("Luca <luca@esempio.it>");
        c.subject->set_input_text("Preventivo");
        c.body->set_input_text("Ecco il preventivo.");
    }
    Composer& composer() { return *flow->composer; }
    std::vector<OutboxItem> rows() { return *shell.store->load_outbox(); }
    // A folder that was never created counts as zero; iterating over it would throw.
    std::size_t outbox_folders() {
        const auto dir = shell.app->shell.outbox_folder();
        if (!std::filesystem::exists(dir)) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    // The body of the "Invio non riuscito" message the composer stays open with.
    std::string failure_text() {
        // Every caller thereby also checks that the composer did not close. With no dialog the
        // result is empty, so the caller's test of the text fails cleanly.
        EXPECT_EQ(flow->closed, 0);
        if (!composer().dialog) return "";
        const auto& message = std::get<composer_dialog::Message>(*composer().dialog);
        EXPECT_EQ(message.title, "Invio non riuscito");
        return message.body;
    }
};

TEST(ComposerSend, TheQueuedRowCarriesTheCopiesAndTheDraftIsDiscardedOnceItIsStored) {
    SendShell s;
    s.flow->attach("conto.pdf", "%PDF-1");
    s.flow->send();
    EXPECT_EQ(s.flow->closed, 1);
    EXPECT_FALSE(s.composer().dialog);
    EXPECT_TRUE(s.composer().sent && s.composer().closing);
    ASSERT_EQ(s.rows().size(), 1u);
    // The row holds the mail twice: item.mail is what gets sent, item.composer is what a reopened
    // composer starts from.
    const OutboxItem item = s.rows()[0];
    EXPECT_TRUE(is_outbox_item_id(item.id));
    EXPECT_EQ(item.status, OutboxStatus::queued);
    EXPECT_FALSE(item.scheduled);
    EXPECT_EQ(item.recipients, "Luca");
    const QueuedMail mail = queued_mail_from_json(item.mail).value();
    ASSERT_EQ(mail.attachments.size(), 1u);
    // The path has to lie in this item's own folder in the outbox and no longer be that of the
    // user's file.
    EXPECT_TRUE(check_staged_path(s.shell.app->shell.outbox_folder(), item.id, mail.attachments[0].path));
    EXPECT_EQ(mail.draft_id, s.composer().draft->id);
    const ComposerState state = composer_state_from_json(item.composer).value();
    EXPECT_EQ(state.attachments, mail.attachments) << "a reopened composer shows the copies";
    EXPECT_EQ(state.draft->id, s.composer().draft->id);
    // The draft passes through three states: pending while the files are copied, discarded once
    // the row is stored, sent after the delivery below.
    EXPECT_EQ(s.flow->draft_row()->status, DraftStatus::discarded);
    ASSERT_TRUE(s.shell.app->outbox.undo_send);
    EXPECT_EQ(s.shell.app->outbox.undo_send->item_id, item.id);

    s.shell.manual.advance(5s);
    s.shell.manual.run_all();
    ASSERT_EQ(s.transport->sent.size(), 1u);
    // The recorder receives the bytes of the file, read from the copy when the mail leaves.
    EXPECT_EQ(s.transport->sent[0].mail.attachments.at(0).data, "%PDF-1");
    EXPECT_EQ(s.flow->draft_row()->status, DraftStatus::sent);
}

TEST(ComposerSend, TheChecksStopTheSendBeforeAnythingIsWritten) {
    SendShell s;
    // A subject of blanks alone counts as missing.
    s.composer().subject->set_input_text("  ");
    s.flow->send();
    EXPECT_EQ(s.composer().dialog, ComposerDialog(composer_dialog::NoSubject{}));
    // The question comes before the draft is written, so cancelling it would leave nothing behind
    // in the store.
    EXPECT_FALSE(s.composer().draft);
    EXPECT_TRUE(s.rows().empty());
    s.composer().dialog.reset();
    // The confirmed flag is what the dialog's own send passes on; it skips the question and leaves
    // the subject as it is.
    s.flow->send(true);
    EXPECT_EQ(s.flow->closed, 1);
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.rows()[0].subject, "  ") << "sent as typed once confirmed";
}

TEST(ComposerSend, OneSendAtATimeWithTheInputsLockedWhileTheFilesAreCopied) {
    SendShell s;
    s.flow->attach("conto.pdf", "%PDF-1");
    // Called directly, since the flow's send() would run the copy to its end and leave no moment
    // in between to look at.
    send_composer(s.composer(), false, [&] { ++s.flow->closed; });
    EXPECT_TRUE(s.composer().sending);
    EXPECT_TRUE(s.composer().body->read_only);
    EXPECT_TRUE(s.composer().to->input->read_only);
    // The work now waiting is the yardstick: a second send that got through would add to it.
    const std::size_t copies = s.shell.manual.pending_work();
    send_composer(s.composer(), false, [&] { ++s.flow->closed; });
    EXPECT_EQ(s.shell.manual.pending_work(), copies);
    s.shell.manual.run_all();
    EXPECT_EQ(s.flow->closed, 1);
    EXPECT_EQ(s.rows().size(), 1u);
}

TEST(ComposerSend, AScheduledMailWaitsForItsTimeWithoutTheUndoBar) {
    SendShell s;
    // The time is taken from the executor's clock, the one that advance() moves, and not from the
    // system's.
    s.composer().send_at = s.shell.app->executor.utc_now() + 1h;
    s.flow->send();
    EXPECT_FALSE(s.composer().send_at) << "taken by the send";
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_TRUE(s.rows()[0].scheduled);
    EXPECT_FALSE(s.shell.app->outbox.undo_send);
    // 59 minutes are not enough and one more makes the full hour, so the mail leaves exactly when
    // it is due. The 5 second undo delay plays no part.
    s.shell.manual.advance(59min);
    s.shell.manual.run_all();
    EXPECT_TRUE(s.transport->sent.empty());
    s.shell.manual.advance(1min);
    s.shell.manual.run_all();
    EXPECT_EQ(s.transport->sent.size(), 1u);
}

TEST(ComposerSend, ARefusedRowKeepsTheDraftPendingAndTheComposerOpenWithTheError) {
    SendShell s;
    s.flow->attach("conto.pdf", "%PDF-1");
    // The trigger refuses only inserts into the outbox, so the draft is still written and the send
    // fails at its last step, with the copies already made. The trigger's text has to show up in
    // the error.
    ASSERT_TRUE(exec(*s.shell.store, "CREATE TRIGGER refuse BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    s.flow->send();
    const std::string failure = s.failure_text();
    EXPECT_TRUE(failure.starts_with("Messaggio non messo in coda: ")) << failure;
    EXPECT_NE(failure.find("disco pieno"), std::string::npos);
    EXPECT_FALSE(s.composer().sending || s.composer().sent || s.composer().closing);
    // The inputs locked for the copy have to be released, or the mail could not be corrected.
    EXPECT_FALSE(s.composer().body->read_only);
    EXPECT_EQ(s.flow->draft_row()->status, DraftStatus::pending);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(s.outbox_folders(), 0u) << "the copies of the refused item are gone";

    ASSERT_TRUE(exec(*s.shell.store, "DROP TRIGGER refuse"));
    s.composer().dialog.reset();
    // Nothing is filled in again: the composer kept its mail through the failure.
    s.flow->send();
    EXPECT_EQ(s.flow->closed, 1) << "the same composer sends again";
    EXPECT_EQ(s.rows().size(), 1u);
}

TEST(ComposerSend, AnUnreadableAttachmentKeepsTheComposerOpenAndQueuesNothing) {
    SendShell s;
    s.flow->attach("uno.txt", "uno");
    // The missing file comes after a readable one, so a copy may already exist when the send
    // fails; the folder count at the end shows that it was removed.
    s.composer().attachments.push_back({(s.shell.app->paths.data_dir / "manca.txt").string(), "manca.txt", 3});
    s.composer().send_at = s.shell.app->executor.utc_now() + 1h;
    s.flow->send();
    const std::string failure = s.failure_text();
    EXPECT_TRUE(failure.starts_with("Impossibile leggere l'allegato ")) << failure;
    EXPECT_FALSE(s.composer().sending);
    EXPECT_FALSE(s.composer().send_at) << "a failed copy loses the chosen time";
    EXPECT_EQ(s.flow->draft_row()->status, DraftStatus::pending);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(s.outbox_folders(), 0u);
}

TEST(ComposerSend, WithTheMainWindowGoneAtTheHandOverTheComposerStillCloses) {
    SendShell s;
    // The steps of a send taken one by one, so that the last can be given a hand-over of the
    // test's own.
    const SendInput input = send_input(s.composer());
    PendingSend pending = prepare_send(input, composer_bodies(input), s.shell.app->shell.outbox_folder(), utc_now());
    // An empty optional means that nobody was there to take the mail, which is different from a
    // Result with an error: the error keeps the composer open, the empty answer lets it close.
    const QueueOutcome outcome =
        queue_composed_mail(stage_pending_send(std::move(pending)), s.composer(),
                            [](OutboxItem, std::optional<AgentDraft>) { return std::optional<Result<void>>(); });
    EXPECT_TRUE(outcome.close);
    EXPECT_TRUE(s.composer().sent);
}

}  // namespace
}  // namespace quillery::test
