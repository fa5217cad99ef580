// A composer's send end to end against the real peers: an answer written in
// a composer leaves through the SMTP server into the recipient's Dovecot
// mailbox, is filed in Sent and marks its original answered; a forward
// leaves the original unanswered.
#include "composer_send_flow.h"
#include "engine_peers.h"
#include "mime/header_block.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOriginalId = "<domanda-1@example.test>";

class ComposerSendPeers : public quillery::testing::EngineTest {
protected:
    MailMessage seed_original() {
        seed_account("alice");
        peers_.deliver("alice",
                       quillery::testing::raw_message("bob@example.test", "alice@example.test", "Domanda", kOriginalId));
        auto messages = sync_messages("alice", "INBOX");
        EXPECT_EQ(messages.size(), 1u);
        return messages.at(0);
    }
    // Sends from a composer answering or forwarding `original` to Bob.
    QueueOutcome send_from_composer(ShellHarness& shell, ComposerKind kind, const MailMessage& original,
                                    std::string subject) {
        ComposerSendFlow flow(*shell.app, shell.manual, peers_.account("alice").id);
        ComposerState& state = flow.input.state;
        state.kind = kind;
        state.to = "Bob <bob@example.test>";
        state.subject = std::move(subject);
        state.body = "Ecco la risposta.";
        state.quoted = "> Testo";
        state.original_id = original.id;
        if (kind != ComposerKind::Forward) state.in_reply_to = original.messageId;
        state.references = {kOriginalId};
        flow.input.original = &original;
        flow.input.to = {{std::string("Bob"), "bob@example.test"}};
        flow.attach("nota.txt", "ciao Bob");
        QueueOutcome outcome = flow.send();
        shell.manual.advance(5s);
        shell.manual.run_all();
        last_draft_ = flow.draft_row();
        return outcome;
    }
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
    ShellHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    EXPECT_TRUE(send_from_composer(shell, ComposerKind::Reply, original, "Re: Domanda").close);
    ASSERT_TRUE(shell.app->toast);
    EXPECT_EQ(shell.app->toast->text, "Messaggio inviato");
    EXPECT_TRUE(store_.load_outbox()->empty());
    EXPECT_EQ(subjects("bob", "INBOX"), std::vector<std::string>{"Re: Domanda"});
    EXPECT_EQ(subjects("alice", "Sent"), std::vector<std::string>{"Re: Domanda"});
    EXPECT_TRUE(server_messages("alice", "INBOX").at(0).flags.answered);
    ASSERT_TRUE(last_draft_);
    EXPECT_EQ(last_draft_->status, DraftStatus::sent);
    EXPECT_EQ(last_draft_->inReplyToMessageId, kOriginalId);
}

TEST_F(ComposerSendPeers, AForwardLeavesItsOriginalUnanswered) {
    const MailMessage original = seed_original();
    ShellHarness shell(false, store_, [](MailAppOptions& o) { o.transport = std::make_shared<SyncEngine>(); });
    shell.settle();
    EXPECT_TRUE(send_from_composer(shell, ComposerKind::Forward, original, "I: Domanda").close);
    ASSERT_TRUE(shell.app->toast);
    EXPECT_EQ(shell.app->toast->text, "Messaggio inviato");
    EXPECT_EQ(subjects("bob", "INBOX"), std::vector<std::string>{"I: Domanda"});
    EXPECT_EQ(subjects("alice", "Sent"), std::vector<std::string>{"I: Domanda"});
    EXPECT_FALSE(server_messages("alice", "INBOX").at(0).flags.answered);
    EXPECT_FALSE((*store_.message_by_id(original.id))->isAnswered);
    EXPECT_EQ(last_draft_->status, DraftStatus::sent);
}

}  // namespace
}  // namespace quillery::test
