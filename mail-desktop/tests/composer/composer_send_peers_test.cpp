// A composer's send end to end against the real peers: an answer written in
// a composer leaves through the SMTP server into the recipient's Dovecot
// mailbox, is filed in Sent and marks its original answered; a forward
// leaves the original unanswered; the recipient reads what was written.
#include "app/mail_app_options.h"
#include "composer_send_flow.h"
#include "engine_peers.h"
#include "imap/imap_connect.h"
#include "imap/imap_messages.h"
#include "mime/header_block.h"
#include "recipient_view.h"
#include "rich/rich_text_json.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Plays whole sends against running mail servers and reads the mailboxes back to see what arrived.
// In two tests a message is delivered to Alice, synced into the store and then answered or
// forwarded to Bob; the third writes a new mail and compares every part of it on Bob's side. The
// shell works on the fixture's own store with a SyncEngine as transport, so the composer sees what
// the sync stored. Time is manual: a send only queues the mail, and it leaves once the clock has
// passed the undo delay.
constexpr const char* kOriginalId = "<domanda-1@example.test>";

// Steps shared by the tests that start from an original: seed_original() comes first, as its
// result is the message that send_from_composer() answers or forwards.
class ComposerSendPeers : public quillery::testing::EngineTest {
protected:
    // The message goes in through the server and comes back through a sync, so the result carries
    // the ids the store knows it by. Should the sync bring nothing, at(0) throws instead of
    // reading past the end.
    MailMessage seed_original() {
        seed_account("alice");
        peers_.deliver("alice",
                       quillery::testing::raw_message("bob@example.test", "alice@example.test", "Domanda", kOriginalId));
        auto messages = sync_messages("alice", "INBOX");
        EXPECT_EQ(messages.size(), 1u);
        return messages.at(0);
    }
    // Sends from a composer answering or forwarding `original` to Bob.
    void send_from_composer(ViewHarness& shell, ComposerKind kind, const MailMessage& original, std::string subject) {
        // The flow and its composer live only for this call, which is why the draft row is copied
        // to last_draft_ before it returns.
        ComposerSendFlow flow(*shell.app, shell.manual, peers_.account("alice").id);
        Composer& composer = *flow.composer;
        composer.kind = kind;
        composer.original = original;
        // A forward keeps the references and the quoted text but names no message it replies to;
        // this is the difference that leaves the original unanswered.
        if (kind != ComposerKind::Forward) composer.in_reply_to = original.messageId;
        composer.references = {kOriginalId};
        composer.quoted = "> Testo";
        composer.to->set_recipients_text("Bob <bob@example.test>");
        composer.subject->set_input_text(subject);
        composer.body->set_input_text("Ecco la nota.");
        flow.attach("nota.txt", "ciao Bob");
        flow.send();
        // The composer has closed, but the mail is still waiting in the outbox.
        EXPECT_EQ(flow.closed, 1);
        // Exactly the undo delay that ComposerSendFlow sets; the mail is then due, and run_all()
        // carries out the delivery.
        shell.manual.advance(5s);
        shell.manual.run_all();
        // Read after the delivery, so that it shows the final status and not the one the draft has
        // while the mail is queued.
        last_draft_ = flow.draft_row();
    }
    // A header block that cannot be read and a missing Subject both become an empty string, so the
    // list still has one entry for each message.
    std::vector<std::string> subjects(const std::string& user, const std::string& path) {
        std::vector<std::string> out;
        for (const auto& header : server_messages(user, path))
            out.push_back(mime::first_header_value(header.header, "Subject").value_or(std::nullopt).value_or(""));
        return out;
    }
    std::optional<AgentDraft> last_draft_;
};

TEST_F(ComposerSendPeers, AnAnswerIsSentFiledInSentAndMarksItsOriginalAnswered) {
    const MailMessage original = seed_original();
    // Built after the seeding, so the shell starts on a store that already holds the account and
    // the original.
    ViewHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    send_from_composer(shell, ComposerKind::Reply, original, "Re: Domanda");
    ASSERT_TRUE(shell.app->toast);
    EXPECT_EQ(shell.app->toast->text, "Messaggio inviato");
    EXPECT_TRUE(store_.load_outbox()->empty());
    EXPECT_EQ(subjects("bob", "INBOX"), std::vector<std::string>{"Re: Domanda"});
    EXPECT_EQ(subjects("alice", "Sent"), std::vector<std::string>{"Re: Domanda"});
    // Asked of the server and not of the store: the flag has to have travelled back to Alice's
    // mailbox.
    EXPECT_TRUE(server_messages("alice", "INBOX").at(0).flags.answered);
    ASSERT_TRUE(last_draft_);
    EXPECT_EQ(last_draft_->status, DraftStatus::sent);
    EXPECT_EQ(last_draft_->inReplyToMessageId, kOriginalId);
}

TEST_F(ComposerSendPeers, AForwardLeavesItsOriginalUnanswered) {
    const MailMessage original = seed_original();
    ViewHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    send_from_composer(shell, ComposerKind::Forward, original, "I: Domanda");
    ASSERT_TRUE(shell.app->toast);
    EXPECT_EQ(shell.app->toast->text, "Messaggio inviato");
    EXPECT_EQ(subjects("bob", "INBOX"), std::vector<std::string>{"I: Domanda"});
    EXPECT_EQ(subjects("alice", "Sent"), std::vector<std::string>{"I: Domanda"});
    EXPECT_FALSE(server_messages("alice", "INBOX").at(0).flags.answered);
    // The server and the store each keep their own mark, so both are checked.
    EXPECT_FALSE((*store_.message_by_id(original.id))->isAnswered);
    EXPECT_EQ(last_draft_->status, DraftStatus::sent);
}

// A subject no line can hold and shaped like an encoded word, a list that
// starts at 5 after an empty line, runs of blanks and a link: all of it
// arrives in Bob's mailbox as the composer held it.
TEST_F(ComposerSendPeers, TheRecipientReadsWhatTheComposerHeld) {
    seed_account("alice");
    ViewHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    ComposerSendFlow flow(*shell.app, shell.manual, peers_.account("alice").id);
    Composer& composer = *flow.composer;
    // The literal =?utf-8?q?ciao?= must not reach Bob decoded to "ciao", and the 1100 letters
    // offer no blank to fold at.
    const std::string subject = "Prova =?utf-8?q?ciao?= fine " + std::string(1100, 'x');
    const std::string body = "Prezzi:\n\n5. cinque\n6. sei\n\n   a  b\tc, vedi qui.";
    composer.to->set_recipients_text("Bob <bob@example.test>");
    composer.subject->set_input_text(subject);
    // The runs are lengths with their marks and have to add up to the body: 43 plain characters up
    // to "qui", 3 with the link, 1 for the full stop, 47 in all.
    composer.body->set_input_rich_text(body, marks_from_json(R"([[43,{}],[3,{"a":"https://esempio.it/p"}],[1,{}]])"));
    flow.send();
    shell.manual.advance(5s);
    shell.manual.run_all();
    ASSERT_TRUE(shell.app->toast);
    EXPECT_EQ(shell.app->toast->text, "Messaggio inviato");

    const auto sent = server_messages("bob", "INBOX");
    ASSERT_EQ(sent.size(), 1u);
    // server_messages() serves for the uid; the whole raw message is fetched over a session of
    // Bob's own.
    auto session = imap::connect_imap(peers_.account("bob"), quillery::testing::MailPeers::password("bob"));
    ASSERT_TRUE(session) << session.error().full();
    ASSERT_TRUE(imap::open_folder(**session, "INBOX", true));
    auto raw = imap::fetch_raw_message(**session, sent[0].uid);
    // The fetch can fail, or succeed without a message, so both layers are tested before the value
    // is used.
    ASSERT_TRUE(raw && *raw);
    const RecipientView read = recipient_view(**raw);
    // The subject is 1128 characters long, so this holds only if it was split over many lines.
    EXPECT_LE(read.longest_header_line, 78u);
    EXPECT_EQ(read.subject, subject);
    // The plain text spells the link out after its words, before the full stop, and keeps the
    // blanks and the tab as typed.
    EXPECT_EQ(read.plain, "Prezzi:\n\n5. cinque\n6. sei\n\n   a  b\tc, vedi qui <https://esempio.it/p>.");
    EXPECT_EQ(read.shown, with_tabs_drawn(body)) << read.html;
    EXPECT_NE(read.html.find("<a href=\"https://esempio.it/p\">qui</a>"), std::string::npos) << read.html;
}

}  // namespace
}  // namespace quillery::test
