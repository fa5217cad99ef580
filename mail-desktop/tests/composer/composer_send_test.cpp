// The composer's hand-over to the outbox: a queued mail with its copies in
// the row and in the restorable state, the draft discarded only once the row
// is stored, and the failures that keep the composer open with its mail.
#include "../outbox/outbox_fixture.h"
#include "composer_send_flow.h"
#include "outbox/outbox_paths.h"
#include "store/store_builders.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;
using quillery::testing::exec;

struct SendShell {
    std::shared_ptr<SendRecorder> transport = std::make_shared<SendRecorder>();
    ShellHarness shell{false, std::nullopt, [this](MailAppOptions& o) { o.transport = transport; }};
    ComposerSendFlow flow{*shell.app, shell.manual, "a"};

    SendShell() {
        EXPECT_TRUE(shell.store->upsert_account(sample_account("a")));
        shell.settle();
        flow.input.state.to = "Luca <luca@esempio.it>";
        flow.input.to = {{std::string("Luca"), "luca@esempio.it"}};
        flow.input.state.subject = "Preventivo";
        flow.input.state.body = "In allegato il preventivo.";
    }
    std::vector<OutboxItem> rows() { return *shell.store->load_outbox(); }
    std::size_t outbox_folders() {
        const auto dir = shell.app->outbox_folder();
        if (!std::filesystem::exists(dir)) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
};

// The body of the "Invio non riuscito" message a failed send leaves open.
std::string failure_text(const QueueOutcome& outcome) {
    EXPECT_FALSE(outcome.close);
    if (!outcome.dialog) return "";
    const auto& message = std::get<composer_dialog::Message>(*outcome.dialog);
    EXPECT_EQ(message.title, "Invio non riuscito");
    return message.body;
}

TEST(ComposerSend, TheQueuedRowCarriesTheCopiesAndTheDraftIsDiscardedOnceItIsStored) {
    SendShell s;
    s.flow.attach("conto.pdf", "%PDF-1");
    const QueueOutcome outcome = s.flow.send();
    EXPECT_TRUE(outcome.close);
    EXPECT_FALSE(outcome.dialog);
    EXPECT_TRUE(s.flow.book.sent && s.flow.book.closing);
    ASSERT_EQ(s.rows().size(), 1u);
    const OutboxItem item = s.rows()[0];
    EXPECT_TRUE(is_outbox_item_id(item.id));
    EXPECT_EQ(item.status, OutboxStatus::queued);
    EXPECT_FALSE(item.scheduled);
    EXPECT_EQ(item.recipients, "Luca");
    const QueuedMail mail = queued_mail_from_json(item.mail).value();
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_TRUE(check_staged_path(s.shell.app->outbox_folder(), item.id, mail.attachments[0].path));
    EXPECT_EQ(mail.draft_id, s.flow.book.draft->id);
    const ComposerState state = composer_state_from_json(item.composer).value();
    EXPECT_EQ(state.attachments, mail.attachments) << "a reopened composer shows the copies";
    EXPECT_EQ(state.draft->id, s.flow.book.draft->id);
    EXPECT_EQ(s.flow.draft_row()->status, DraftStatus::discarded);
    ASSERT_TRUE(s.shell.app->outbox.undo_send);
    EXPECT_EQ(s.shell.app->outbox.undo_send->item_id, item.id);

    s.shell.manual.advance(5s);
    s.shell.manual.run_all();
    ASSERT_EQ(s.transport->sent.size(), 1u);
    EXPECT_EQ(s.transport->sent[0].mail.attachments.at(0).data, "%PDF-1");
    EXPECT_EQ(s.flow.draft_row()->status, DraftStatus::sent);
}

TEST(ComposerSend, AScheduledMailWaitsForItsTimeWithoutTheUndoBar) {
    SendShell s;
    s.flow.input.send_at = s.shell.app->executor.utc_now() + 1h;
    ASSERT_TRUE(s.flow.send().close);
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_TRUE(s.rows()[0].scheduled);
    EXPECT_FALSE(s.shell.app->outbox.undo_send);
    s.shell.manual.advance(59min);
    s.shell.manual.run_all();
    EXPECT_TRUE(s.transport->sent.empty());
    s.shell.manual.advance(1min);
    s.shell.manual.run_all();
    EXPECT_EQ(s.transport->sent.size(), 1u);
}

TEST(ComposerSend, ARefusedRowKeepsTheDraftPendingAndTheComposerOpenWithTheError) {
    SendShell s;
    s.flow.attach("conto.pdf", "%PDF-1");
    ASSERT_TRUE(exec(*s.shell.store, "CREATE TRIGGER refuse BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    const std::string failure = failure_text(s.flow.send());
    EXPECT_TRUE(failure.starts_with("Messaggio non messo in coda: ")) << failure;
    EXPECT_NE(failure.find("disco pieno"), std::string::npos);
    EXPECT_FALSE(s.flow.book.sending);
    EXPECT_FALSE(s.flow.book.sent || s.flow.book.closing);
    EXPECT_EQ(s.flow.draft_row()->status, DraftStatus::pending);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(s.outbox_folders(), 0u) << "the copies of the refused item are gone";

    ASSERT_TRUE(exec(*s.shell.store, "DROP TRIGGER refuse"));
    EXPECT_TRUE(s.flow.send().close) << "the same composer sends again";
    EXPECT_EQ(s.rows().size(), 1u);
}

TEST(ComposerSend, AnUnreadableAttachmentKeepsTheComposerOpenAndQueuesNothing) {
    SendShell s;
    s.flow.attach("uno.txt", "uno");
    s.flow.input.attachments.push_back({(s.shell.app->paths.data_dir / "manca.txt").string(), "manca.txt", 3});
    const std::string failure = failure_text(s.flow.send());
    EXPECT_TRUE(failure.starts_with("Impossibile leggere l'allegato ")) << failure;
    EXPECT_FALSE(s.flow.book.sending);
    EXPECT_EQ(s.flow.draft_row()->status, DraftStatus::pending);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(s.outbox_folders(), 0u);
}

TEST(ComposerSend, WithTheMainWindowGoneTheComposerStillCloses) {
    SendShell s;
    DraftBook book = open_draft_book({}, std::nullopt, std::nullopt);
    PendingSend pending = prepare_send(s.flow.input, composer_bodies(s.flow.input), s.shell.app->outbox_folder(),
                                       utc_now());
    const QueueOutcome outcome =
        queue_composed_mail(stage_pending_send(std::move(pending)), book,
                            [](OutboxItem, std::optional<AgentDraft>) { return std::optional<Result<void>>(); });
    EXPECT_TRUE(outcome.close);
    EXPECT_TRUE(book.sent);
}

}  // namespace
}  // namespace quillery::test
