// A server, or a path, that trickles bytes keeps every read within its
// time-out: the deadline of a folder sync, or of a send, ends the work as a
// time-out like any other network error, and nothing is lost by it.
#include <chrono>
#include <string>
#include <vector>

#include "engine_peers.h"
#include "mailbox_filler.h"
#include "trickle_proxy.h"

namespace quillery::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTimedOut = "Tempo massimo dell'operazione scaduto";

class NetworkDeadline : public EngineTest {
protected:
    // Pieces of 256 bytes every 10 ms: some 25 KB/s each way.
    TrickleProxy slow_imap_{peers_.address(), peers_.imap_port(), 256, 10ms};

    void use_imap_port(Account account, std::uint16_t port) {
        account.imapPort = port;
        ASSERT_TRUE(store_.upsert_account(account));
    }
};

// Messages with large headers: their first fetch takes some ten seconds at the relay's pace.
std::vector<AppendedMessage> heavy_messages(int count) {
    std::vector<AppendedMessage> messages;
    const std::string padding(900, 'x');
    for (int n = 0; n < count; ++n) {
        std::string raw = "From: bob@example.test\r\nSubject: Pesante " + std::to_string(n) + "\r\nMessage-ID: <heavy-" +
                          std::to_string(n) + "@example.test>\r\n";
        for (int line = 0; line < 8; ++line) raw += "X-Padding-" + std::to_string(line) + ": " + padding + "\r\n";
        messages.push_back({raw + "\r\nCiao.\r\n", ""});
    }
    return messages;
}

TEST_F(NetworkDeadline, ATrickleEndsAFolderSyncAtItsDeadlineNamingTheFolder) {
    const Account account = seed_account("alice");
    append_messages(peers_, "alice", "INBOX", heavy_messages(40));
    use_imap_port(account, slow_imap_.port());
    EngineTimings timings;
    // Far short of the trickled fetch, far beyond the same fetch without the
    // trickle on a loaded machine.
    timings.folder_sync_deadline = 2s;
    SyncEngine engine(timings);

    auto summary = engine.sync_all_accounts(store_);
    ASSERT_TRUE(summary) << summary.error().full();
    EXPECT_EQ(summary->errors, std::vector<std::string>{std::string("alice: Cartella INBOX: ") + kTimedOut});
    auto single = engine.sync_folder(store_, stored_folder("alice", "INBOX"));
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().full(), kTimedOut);
    EXPECT_EQ(stored_folder("alice", "INBOX").lastUID, 0) << "nothing recorded as fetched";

    // Without the trickle the same engine gets through.
    use_imap_port(account, peers_.imap_port());
    summary = engine.sync_all_accounts(store_);
    ASSERT_TRUE(summary && summary->errors.empty()) << summary->errors.front();
    EXPECT_GT(stored_folder("alice", "INBOX").lastUID, 0);
}

TEST_F(NetworkDeadline, ASendEndsAtItsDeadlineAndAnAcceptedOnesCopyIsKept) {
    const Account account = seed_account("alice");
    EngineTimings timings;
    // Far beyond what the local SMTP server's dialogue, the trickled login
    // and the folder list take on a loaded machine; far short of the slow
    // reply (20 s) and of the copy's trickle (some 16 s at the relay's pace).
    timings.transfer_deadline_base = 5s;
    timings.slowest_upload_bytes_per_second = 1ull << 40;  // no allowance for the size here
    SyncEngine engine(timings);
    OutgoingMail mail;
    mail.account_id = account.id;
    mail.subject = "Allegato";
    mail.body = "In allegato.\n";
    bool told = false;
    mail.on_accepted = [&] { told = true; };

    // The SMTP server answers the data a byte at a time: not confirmed.
    mail.to = {make_mail_address(std::nullopt, "slow-reply@example.test")};
    auto refused = engine.send_mail(store_, mail, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().full(), std::string("Invio SMTP non confermato; verificare prima di riprovare: ") + kTimedOut);
    EXPECT_FALSE(told);

    // The mail leaves, but its copy trickles towards Sent past the deadline:
    // kept, then filed by a sync on a sound path.
    mail.to = {make_mail_address(std::nullopt, "bob@example.test")};
    mail.attachments = {{"dati.bin", "application/octet-stream", std::string(300'000, 'd')}};
    use_imap_port(account, slow_imap_.port());
    auto outcome = engine.send_mail(store_, mail, std::nullopt);
    ASSERT_TRUE(outcome) << outcome.error().full();
    EXPECT_TRUE(told);
    EXPECT_EQ(outcome->sent_copy, SentCopy::unconfirmed);
    EXPECT_TRUE(outcome->sent_copy_kept);
    ASSERT_EQ(outcome->warnings.size(), 1u);
    EXPECT_NE(outcome->warnings[0].find(kTimedOut), std::string::npos) << outcome->warnings[0];

    use_imap_port(account, peers_.imap_port());
    auto summary = engine_.sync_all_accounts(store_);
    ASSERT_TRUE(summary && summary->errors.empty()) << summary->errors.front();
    auto sent = server_messages("alice", "Sent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*mime::first_header_value(sent[0].header, "Message-ID"), outcome->message_id);
    EXPECT_TRUE(store_.load_pending_sent_copies()->empty());
}

}  // namespace
}  // namespace quillery::testing
