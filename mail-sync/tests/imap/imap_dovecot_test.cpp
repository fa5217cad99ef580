// The IMAP client against a real Dovecot on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fmt/core.h>
#include <thread>

#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "imap/imap_idle.h"
#include "imap/imap_messages.h"
#include "mail_peers.h"

namespace quillery::imap {
namespace {

using quillery::testing::MailPeers;

// The number n appears in the subject, Message-ID and body, so a fetched message can be recognised
// by any of them. Lines end in CRLF, as mail requires, and the empty one separates headers from
// body.
std::string sample_message(int n) {
    return fmt::format(
        "From: Sender <sender@example.test>\r\nTo: bob@example.test\r\nSubject: Message {0}\r\n"
        "Message-ID: <msg-{0}@example.test>\r\nDate: Mon, 02 Jan 2023 10:00:00 +0000\r\n\r\nBody {0}\r\n",
        n);
}

// Every test gets its own MailPeers and relies on an empty INBOX, where the first message appended
// gets UID 1.
class DovecotTest : public ::testing::Test {
protected:
    // Returns null after recording the failure, so callers must assert on the session before they
    // use it.
    std::unique_ptr<ImapSession> login(const std::string& user = "bob") {
        auto session = connect_imap(peers.account(user), MailPeers::password(user));
        EXPECT_TRUE(session) << (session ? "" : session.error().full());
        return session ? std::move(*session) : nullptr;
    }

    MailPeers peers;
};

TEST_F(DovecotTest, WrongPasswordFailsWithTheLoginText) {
    auto session = connect_imap(peers.account("bob"), "wrong");
    ASSERT_FALSE(session);
    // message() gives the short text for the user; full() adds the server's own answer, here
    // AUTHENTICATIONFAILED, but must not repeat the password.
    EXPECT_EQ(session.error().message(), "Accesso IMAP fallito");
    EXPECT_NE(session.error().full().find("AUTHENTICATIONFAILED"), std::string::npos);
    EXPECT_EQ(session.error().full().find("wrong"), std::string::npos);

    // A line break ends an IMAP command, so such a password cannot be sent as plain command text.
    // It has to end as an ordinary login failure.
    auto broken = connect_imap(peers.account("bob"), "line\nbreak");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message(), "Accesso IMAP fallito");
}

TEST_F(DovecotTest, UntrustedOrMismatchedCertificateIsRefused) {
    Account other_host = peers.account("bob");
    other_host.imapHost = "127.0.0.1";  // Dovecot listens there too, but the certificate names another address
    auto mismatch = connect_imap(other_host, MailPeers::password("bob"));
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().message(), "Verifica TLS IMAP fallita");

    setenv("SSL_CERT_FILE", "/nonexistent/ca.pem", 1);
    auto untrusted = connect_imap(peers.account("bob"), MailPeers::password("bob"));
    // The variable applies to the whole process, so it is put back before the assertions, which
    // may leave the test early.
    setenv("SSL_CERT_FILE", peers.ca_file().c_str(), 1);
    ASSERT_FALSE(untrusted);
    EXPECT_EQ(untrusted.error().message(), "Verifica TLS IMAP fallita");
}

TEST_F(DovecotTest, ListsFoldersWithSpecialUseRolesAndCapabilities) {
    auto session = login();
    ASSERT_TRUE(session);
    auto folders = list_folders(*session, "acc");
    ASSERT_TRUE(folders) << folders.error().full();
    std::map<std::string, FolderRole> roles;
    for (const auto& folder : *folders) roles[folder.path] = folder.role;
    EXPECT_EQ(roles["INBOX"], FolderRole::inbox);
    EXPECT_EQ(roles["Sent"], FolderRole::sent);
    EXPECT_EQ(roles["Drafts"], FolderRole::drafts);
    EXPECT_EQ(roles["Trash"], FolderRole::trash);
    EXPECT_EQ(roles["Junk"], FolderRole::junk);
    EXPECT_EQ(roles["Archive"], FolderRole::archive);
    EXPECT_TRUE(*server_has_capability(*session, "IDLE"));
    EXPECT_TRUE(*server_has_capability(*session, "UIDPLUS"));
    // The lookup is case-sensitive: callers must pass the capability name in capitals.
    EXPECT_FALSE(*server_has_capability(*session, "idle"));
}

TEST_F(DovecotTest, HeadersOfAFewHundredMessagesFlagsMoveAndDelete) {
    auto session = login();
    ASSERT_TRUE(session);
    constexpr int kCount = 240;
    for (int i = 1; i <= kCount; ++i) ASSERT_TRUE(append_to_folder(*session, "INBOX", sample_message(i)));

    auto status = open_folder(*session, "INBOX", false);
    ASSERT_TRUE(status) << status.error().full();
    EXPECT_EQ(status->exists, static_cast<std::uint32_t>(kCount));
    EXPECT_GT(status->uid_validity, 0u);

    // Asking for 300 when only 240 exist returns all of them, oldest first.
    auto last = fetch_last_headers(*session, status->exists, 300);
    ASSERT_TRUE(last) << last.error().full();
    ASSERT_EQ(last->size(), static_cast<std::size_t>(kCount));
    EXPECT_NE(last->front().header.find("Subject: Message 1\r\n"), std::string::npos);
    EXPECT_TRUE(last->front().flags.seen);  // appended with \Seen

    // Takes UIDs above 230, lowest first and at most 5: 231 to 235. Starting from the lowest lets
    // a caller continue from the last UID received without gaps.
    auto newest = fetch_new_headers(*session, 230, 5);
    ASSERT_TRUE(newest);
    ASSERT_EQ(newest->size(), 5u);
    EXPECT_EQ(newest->front().uid, 231u);
    // An IMAP range such as 241:* still matches the last message, 240, so the empty answer is not
    // a matter of course.
    EXPECT_TRUE(fetch_new_headers(*session, kCount, 300)->empty());

    ASSERT_TRUE(store_flag_on_uids(*session, {3, 4}, MessageFlag::flagged, true));
    ASSERT_TRUE(store_flag_on_uids(*session, {3}, MessageFlag::seen, false));
    auto flags = fetch_flags(*session, {3, 4, 5});
    ASSERT_TRUE(flags);
    // The fields are seen, flagged and a third one left unset. Message 3 lost the \Seen it was
    // appended with, while 4 kept it; both were flagged.
    EXPECT_EQ(flags->at(3), (MessageFlags{false, true, false}));
    EXPECT_EQ(flags->at(4), (MessageFlags{true, true, false}));

    auto raw = fetch_raw_message(*session, 7);
    ASSERT_TRUE(raw && *raw);
    EXPECT_NE((*raw)->find("Body 7"), std::string::npos);
    // A UID that does not exist is a success without a message, not an error.
    EXPECT_FALSE(*fetch_raw_message(*session, 99999));

    ASSERT_TRUE(move_uids(*session, {5, 6}, "Archive"));
    ASSERT_TRUE(copy_uids(*session, {8}, "Trash"));
    ASSERT_TRUE(mark_deleted(*session, {9}));
    ASSERT_TRUE(expunge_uids(*session, {9}, true));
    // The last argument says whether the server offers UIDPLUS. Without it, only a plain EXPUNGE
    // remains, which removes all messages marked deleted, so the call is refused even for an empty
    // list.
    EXPECT_EQ(expunge_uids(*session, {}, false).error().message(),
              "Eliminazione sicura non disponibile: il server deve supportare UIDPLUS");
    // The move took 5 and 6 and the expunge took 9, which leaves 237; copying 8 removed nothing.
    EXPECT_EQ(open_folder(*session, "INBOX", true)->exists, static_cast<std::uint32_t>(kCount - 3));
    EXPECT_EQ(open_folder(*session, "Archive", true)->exists, 2u);

    EXPECT_TRUE(*folder_has_message_id(*session, "INBOX", "<msg-10@example.test>"));
    // IMAP header searches ignore case and match substrings, so the exact spelling has to be
    // compared separately.
    EXPECT_FALSE(*folder_has_message_id(*session, "INBOX", "<MSG-10@example.test>"));
    EXPECT_FALSE(*folder_has_message_id(*session, "INBOX", "<msg-9@example.test>"));
    EXPECT_EQ(copy_uids(*session, {1}, "Bad\tName").error().message(), "Nome cartella IMAP non valido");
}

TEST_F(DovecotTest, RawFetchPutsTheResponseLimitBack) {
    auto session = login();
    ASSERT_TRUE(session);
    std::string big = "Subject: big\r\n\r\n" + std::string(1'200'000, 'x') + "\r\n";
    ASSERT_TRUE(append_to_folder(*session, "INBOX", big));
    ASSERT_TRUE(open_folder(*session, "INBOX", true));
    auto raw = fetch_raw_message(*session, 1);
    ASSERT_TRUE(raw && *raw) << (raw ? "" : raw.error().full());
    EXPECT_EQ(session->response_limit(), kResponseLimit);
    auto again = session->command("UID FETCH 1 (BODY.PEEK[])");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "IMAP response limit exceeded");
}

TEST_F(DovecotTest, IdleNoticesADeliveryAndTimesOutQuietly) {
    auto watcher = login();
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(open_folder(*watcher, "INBOX", true));
    // Running out of time without a change is a normal result, false, and not an error.
    auto quiet = wait_for_change(*watcher, "INBOX", true, std::chrono::milliseconds(300));
    ASSERT_TRUE(quiet) << quiet.error().full();
    EXPECT_FALSE(*quiet);

    // Delivers through a session of its own, because the watcher's is occupied by the wait. A
    // failed login or append is not reported here; it shows as a wait that ends after 20 seconds
    // without a change.
    std::thread deliver([&] {
        auto sender = connect_imap(peers.account("bob"), MailPeers::password("bob"));
        if (sender) (void)append_to_folder(**sender, "INBOX", sample_message(1));
    });
    auto changed = wait_for_change(*watcher, "INBOX", true, std::chrono::seconds(20));
    // Joined before the assertion: leaving the test with a joinable std::thread would terminate
    // the process.
    deliver.join();
    ASSERT_TRUE(changed) << changed.error().full();
    EXPECT_TRUE(*changed);
    // The session is usable again after DONE.
    EXPECT_TRUE(open_folder(*watcher, "INBOX", true));

    // A wait of zero is an error with IDLE, but polling accepts it and reports no change.
    auto zero = wait_for_change(*watcher, "INBOX", true, std::chrono::nanoseconds(0));
    EXPECT_FALSE(zero);
    auto polled = wait_for_change(*watcher, "INBOX", false, std::chrono::nanoseconds(0));
    ASSERT_TRUE(polled);
    EXPECT_FALSE(*polled);
}

// A stop set while waiting ends a long wait (the test's own time limit would
// end one that ignored it), by IDLE and by polling, and leaves the session usable.
TEST_F(DovecotTest, AStopEndsALongWaitQuietly) {
    auto watcher = login();
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(open_folder(*watcher, "INBOX", true));
    for (bool use_idle : {true, false}) {
        // A new flag for each round, since the first one stays set. The stopper may set it before
        // or during the wait, and both cases must end the wait with false.
        CancelFlag stop = new_cancel_flag();
        std::thread stopper([&] { stop->store(true); });
        auto waited = wait_for_change(*watcher, "INBOX", use_idle, std::chrono::hours(1), stop);
        stopper.join();
        ASSERT_TRUE(waited) << waited.error().full();
        EXPECT_FALSE(*waited) << "idle " << use_idle;
        EXPECT_TRUE(open_folder(*watcher, "INBOX", true)) << "idle " << use_idle;
    }
}

}  // namespace
}  // namespace quillery::imap
