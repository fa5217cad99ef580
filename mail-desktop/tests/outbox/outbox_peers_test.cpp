// The outbox end to end against the real peers: a queued answer leaves
// through the SMTP server into the recipient's Dovecot mailbox, is filed in
// Sent and marks its original answered; a forward leaves the original as it
// was; an undone mail never reaches the server; a copy Sent refused waits on
// the page, through a restart, until a sync files it.
#include "app/mail_app_options.h"
#include "engine_peers.h"
#include "mime/header_block.h"
#include "outbox/outbox_state.h"
#include "outbox_fixture.h"
#include "qui/testing.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Used both as the Message-ID of the delivered original and as the `in_reply_to` of the answers,
// so the two have to stay the same text.
constexpr const char* kOriginalId = "<domanda-1@example.test>";

class OutboxPeers : public quillery::testing::EngineTest {
protected:
    // Goes through a real delivery and sync so that the returned message has the id the local
    // store gave it, which the drafts need as `original_id`. The `EXPECT_EQ` doesn't stop the
    // test, but `at(0)` throws if the sync brought nothing.
    MailMessage seed_original() {
        seed_account("alice");
        peers_.deliver("alice", quillery::testing::raw_message("bob@example.test", "alice@example.test", "Domanda", kOriginalId));
        auto messages = sync_messages("alice", "INBOX");
        EXPECT_EQ(messages.size(), 1u);
        return messages.at(0);
    }
    // The 5 second delay has to match the `advance(5s)` in the tests. The attached file makes
    // staging fill an item folder, whose removal after sending can then be checked.
    QueuedDraft to_bob(std::string subject, ComposerKind kind, const MailMessage& original) {
        QueuedDraft draft;
        draft.subject = std::move(subject);
        draft.delay = 5s;
        draft.kind = kind;
        draft.original_id = original.id;
        // A forward still names its original through `original_id` but answers nothing, so it
        // carries no `in_reply_to`.
        if (kind != ComposerKind::Forward) draft.in_reply_to = kOriginalId;
        draft.account = peers_.account("alice").id;
        draft.to = {std::string("Bob"), "bob@example.test"};
        draft.files = {{"nota.txt", "ciao Bob"}};
        return draft;
    }
    // Reads from the server, not from the local store. A header that is missing or can't be parsed
    // becomes an empty string, so every message still counts in the comparison.
    std::vector<std::string> subjects(const std::string& user, const std::string& path) {
        std::vector<std::string> out;
        for (const auto& header : server_messages(user, path))
            out.push_back(mime::first_header_value(header.header, "Subject").value_or(std::nullopt).value_or(""));
        return out;
    }
};

TEST_F(OutboxPeers, AQueuedAnswerIsSentFiledAndMarksItsOriginalWhileAnUndoneOneNeverLeaves) {
    const MailMessage original = seed_original();
    // Replaces the harness's transport with the real engine, so mail goes to the peer servers
    // while the tests still move time by hand.
    ViewHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    AppParts& app = *shell.app;
    // Queued first and with the same delay as the reply, so it would be due at the same moment.
    // Bob's inbox holding a single subject therefore proves that the undo worked, not that its
    // time hadn't come.
    const OutboxItem undone = queued_item(app, to_bob("Re: Domanda (annullata)", ComposerKind::Reply, original));
    ASSERT_TRUE(app.shell.enqueue_outgoing(undone));
    app.shell.undo_outbox_send(undone.id);
    const OutboxItem reply = queued_item(app, to_bob("Re: Domanda", ComposerKind::Reply, original));
    ASSERT_TRUE(app.shell.enqueue_outgoing(reply));

    shell.manual.advance(5s);
    shell.manual.run_all();
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "Messaggio inviato");
    // The dereference opens the store's result; the optional inside has to be empty, meaning that
    // the row is gone.
    EXPECT_FALSE(*store_.outbox_item(reply.id));
    EXPECT_FALSE(std::filesystem::exists(app.shell.outbox_folder() / reply.id));
    EXPECT_EQ(subjects("bob", "INBOX"), std::vector<std::string>{"Re: Domanda"});
    EXPECT_EQ(subjects("alice", "Sent"), std::vector<std::string>{"Re: Domanda"});
    EXPECT_TRUE(server_messages("alice", "INBOX").at(0).flags.answered);
}

TEST_F(OutboxPeers, AForwardLeavesTheOriginalUnanswered) {
    const MailMessage original = seed_original();
    ViewHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    const OutboxItem forward = queued_item(*shell.app, to_bob("I: Domanda", ComposerKind::Forward, original));
    ASSERT_TRUE(shell.app->shell.enqueue_outgoing(forward));
    shell.manual.advance(5s);
    shell.manual.run_all();
    ASSERT_TRUE(shell.app->toast);
    EXPECT_EQ(shell.app->toast->text, "Messaggio inviato");
    EXPECT_EQ(subjects("bob", "INBOX"), std::vector<std::string>{"I: Domanda"});
    // Checked on the server and then in the local store, since either one could have been marked
    // without the other.
    EXPECT_FALSE(server_messages("alice", "INBOX").at(0).flags.answered);
    EXPECT_FALSE((*store_.message_by_id(original.id))->isAnswered);
}

TEST_F(OutboxPeers, ACopyThatCouldNotBeFiledWaitsOnThePageUntilASyncFilesIt) {
    const MailMessage original = seed_original();
    const auto engine = [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); };
    {
        // The refusal lasts only for this block. The app is declared after it and so is destroyed
        // first, and the later sync runs once Sent can be written again.
        quillery::testing::ReadOnlyFolder refusing(unwritable_sent("alice"));
        ViewHarness shell(false, store_, engine);
        shell.settle();
        ASSERT_TRUE(shell.app->shell.enqueue_outgoing(queued_item(*shell.app, to_bob("Re: Domanda", ComposerKind::Reply, original))));
        shell.manual.advance(5s);
        shell.manual.run_all();
        ASSERT_TRUE(shell.app->toast);
        // Only the start and the end are compared, because the reason between them comes from the
        // failure itself.
        EXPECT_TRUE(shell.app->toast->text.starts_with("Messaggio inviato · Email inviata; copia in Inviata non confermata: "));
        EXPECT_TRUE(shell.app->toast->text.ends_with(" · La copia sarà salvata in Inviata alla prossima sincronizzazione."))
            << shell.app->toast->text;
        // The mail has left `items`, the list of mails still to send, and only its copy is
        // pending, so waiting for Sent can't deliver it to Bob twice.
        EXPECT_EQ(shell.app->outbox.sent_copies.size(), 1u);
        EXPECT_TRUE(shell.app->outbox.items.empty());
    }
    // Confirms that nothing was filed during the first run, so the copy found at the end has to
    // come from the later sync.
    EXPECT_TRUE(subjects("alice", "Sent").empty());

    // After a restart the page still shows the mail, without a button to send it again.
    ViewHarness shell(false, reopened_store(), engine);
    shell.settle();
    qui::testing::TestWindow window(shell.app->root, {1280, 820});
    shell.app->shell.navigate(Section::of(Section::Kind::Outbox));
    window.draw();
    ASSERT_EQ(shell.app->outbox.sent_copies.size(), 1u);
    // Taken by value because the sync below empties `sent_copies`, and `waiting.messageId` is
    // still needed after that.
    const PendingSentCopy waiting = shell.app->outbox.sent_copies[0];
    EXPECT_EQ(waiting.subject, "Re: Domanda");
    ASSERT_TRUE(window.find("outbox-copy-" + waiting.messageId));
    EXPECT_FALSE(window.find("outbox-empty"));

    shell.app->shell.sync_now();
    shell.manual.run_all();
    // The page has to be drawn again before the lookups below, which ask about the widgets as they
    // stand after the sync.
    window.draw();
    EXPECT_TRUE(shell.app->outbox.sent_copies.empty());
    EXPECT_FALSE(window.find("outbox-copy-" + waiting.messageId));
    EXPECT_TRUE(window.find("outbox-empty"));
    // Exactly one entry: the retry filed the copy once and left no duplicate.
    EXPECT_EQ(subjects("alice", "Sent"), std::vector<std::string>{"Re: Domanda"});
}

}  // namespace
}  // namespace quillery::test
