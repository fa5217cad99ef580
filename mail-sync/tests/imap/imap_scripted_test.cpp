// Server behaviour a real server will not show on demand, played by a scripted TLS peer.
#include <gtest/gtest.h>

#include "core/json.h"
#include "imap/imap_idle.h"
#include "imap/imap_messages.h"
#include "imap/imap_session.h"
#include "mail_peers.h"

namespace quillery::imap {
namespace {

using quillery::testing::ScriptedPeer;

// Three login steps without enclosing brackets, so a test can splice them in as "[" + kLogin + ",
// ...]" and add its own steps. The raw string leaves \r\n as JSON escapes, which become real line
// ends when the script is parsed. The login uses up the first tag, so scripts that spell out tags
// start at A0002.
const std::string kLogin = R"(["send", "* OK ready\r\n"], ["expect", "LOGIN"], ["send", "{tag} OK done\r\n"])";

// The password is pa"ss\word once the C++ escapes are read. It holds both characters that a quoted
// IMAP string must escape.
Result<std::unique_ptr<ImapSession>> connect(const ScriptedPeer& peer) {
    return ImapSession::connect(peer.address(), peer.port(), "user", "pa\"ss\\word");
}

// On the wire the command must read LOGIN "user" "pa\"ss\\word". The script is JSON inside a raw
// string, so each of those quotes and backslashes is escaped once more there.
TEST(ImapScripted, PasswordIsSentQuotedWithEscapes) {
    ScriptedPeer peer(R"([["send", "* OK ready\r\n"], ["expect", "LOGIN \"user\" \"pa\\\"ss\\\\word\""],
                         ["send", "{tag} OK done\r\n"]])");
    auto session = connect(peer);
    // gtest evaluates the streamed text only when the check fails, so error() is not called on a
    // session that succeeded.
    EXPECT_TRUE(session) << session.error().full();
}

// The greeting is not rejected by itself: the failure surfaces as the login's error. The peer
// closes without reading a command, and only message() is compared, which leaves the detail after
// it open.
TEST(ImapScripted, ByeGreetingPassesButLoginFails) {
    ScriptedPeer peer(R"([["send", "* BYE going away\r\n"], ["close"]])");
    auto session = connect(peer);
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().message(), "Accesso IMAP fallito");
}

// The server's text carries the password as typed, pa"ss\word. Comparing full() for equality,
// rather than searching it for the password, proves that no part of the server's line was copied
// into the error.
TEST(ImapScripted, RefusalQuotingThePasswordKeepsItOutOfTheError) {
    ScriptedPeer peer(R"([["send", "* OK ready\r\n"], ["expect", "LOGIN"],
                         ["send", "{tag} NO [AUTHENTICATIONFAILED] LOGIN user pa\"ss\\word refused\r\n"]])");
    auto session = connect(peer);
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().full(), "Accesso IMAP fallito: IMAP server refused the login");
}

// Servers echo the refused command in either form: the password as typed or
// as the client quoted it. Neither may reach the error, which is shown and stored.
TEST(ImapScripted, RefusalEchoingThePasswordInEitherFormKeepsItOutOfTheError) {
    // The quoted form is written out by hand instead of being computed with quote(), so a mistake
    // there cannot hide itself here. For example back\slash is sent as back\\slash. For
    // plain-secret both forms are equal.
    struct Case {
        std::string password;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"plain-secret", "plain-secret"},
        {"with\"quote", "with\\\"quote"},
        {"back\\slash", "back\\\\slash"},
        {"\"\\both\\\"", "\\\"\\\\both\\\\\\\""},
    };
    for (const Case& c : cases) {
        for (const std::string& echoed : {c.password, c.quoted}) {
            // The script is built as a Json value because the echoed text may hold quotes and
            // backslashes; dump() escapes them, where pasting them into a raw string would break
            // the script.
            const Json script = Json::array({
                Json::array({"send", "* OK ready\r\n"}),
                Json::array({"expect", "LOGIN"}),
                Json::array({"send", "{tag} NO [AUTHENTICATIONFAILED] LOGIN \"user\" \"" + echoed + "\" refused\r\n"}),
            });
            ScriptedPeer peer(script.dump());
            auto session = ImapSession::connect(peer.address(), peer.port(), "user", c.password);
            ASSERT_FALSE(session) << echoed;
            EXPECT_EQ(session.error().full(), "Accesso IMAP fallito: IMAP server refused the login") << echoed;
        }
    }
}

// The literal announces 100 bytes, but 12 arrive ("Subject: cut") before the peer closes. The
// partial header must not come back as a result, and the error has to mention the closed
// connection.
TEST(ImapScripted, ConnectionDroppedMidResponseIsAnError) {
    ScriptedPeer peer("[" + kLogin + R"(, ["expect", "UID FETCH"],
        ["send", "* 1 FETCH (UID 1 BODY[HEADER]<0> {100}\r\nSubject: cut"], ["close"]])");
    auto session = connect(peer);
    ASSERT_TRUE(session) << session.error().full();
    auto headers = fetch_headers(**session, {1});
    ASSERT_FALSE(headers);
    EXPECT_NE(headers.error().full().find("closed"), std::string::npos) << headers.error().full();
}

// The first FETCH line has flags but no UID, and EXISTS answers nothing that was asked; neither
// may add an entry or end the fetch. The literal size {15} is the 11 characters of "Subject: hi"
// plus two line ends. The internal date 10:00 +0100 is expected back as 09:00 UTC.
TEST(ImapScripted, UnsolicitedFlagUpdateDuringHeaderFetchIsAccepted) {
    ScriptedPeer peer("[" + kLogin + R"(, ["expect", "UID FETCH 7"],
        ["send", "* 1 FETCH (FLAGS (\\Seen))\r\n* 4 EXISTS\r\n"],
        ["send", "* 2 FETCH (UID 7 FLAGS (\\Flagged) INTERNALDATE \"02-Jan-2023 10:00:00 +0100\" BODY[HEADER]<0> {15}\r\nSubject: hi\r\n\r\n)\r\n"],
        ["send", "{tag} OK done\r\n"]])");
    auto session = connect(peer);
    ASSERT_TRUE(session);
    auto headers = fetch_headers(**session, {7});
    ASSERT_TRUE(headers) << headers.error().full();
    ASSERT_EQ(headers->size(), 1u);
    EXPECT_EQ((*headers)[0].uid, 7u);
    EXPECT_TRUE((*headers)[0].flags.flagged);
    EXPECT_EQ(format_store_datetime((*headers)[0].internal_date), "2023-01-02 09:00:00.000");
}

// The batches of 8 UIDs go out before their replies are read: the peer
// answers only once it has read both commands. A server may also run them
// side by side and complete the later one first; both replies are taken and
// the session stays in step either way.
TEST(ImapScripted, HeaderBatchesArePipelinedAndTakenInTheOrderTheyComplete) {
    // Tags are written out because each reply must name its own command whatever the order: A0002
    // is the batch of UIDs 1 to 8, A0003 the one holding UID 9, and A0004 the later NOOP. The
    // literal is 14 bytes: 10 for "Subject: a" and 4 for two line ends.
    const std::string first = R"(["send", "* 1 FETCH (UID 1 INTERNALDATE \"02-Jan-2023 10:00:00 +0100\" BODY[HEADER]<0> {14}\r\nSubject: a\r\n\r\n)\r\nA0002 OK done\r\n"])";
    const std::string second = R"(["send", "* 9 FETCH (UID 9 INTERNALDATE \"02-Jan-2023 10:00:00 +0100\" BODY[HEADER]<0> {14}\r\nSubject: b\r\n\r\n)\r\nA0003 OK done\r\n"])";
    for (const bool in_order : {true, false}) {
        SCOPED_TRACE(in_order ? "in order" : "later batch first");
        ScriptedPeer peer("[" + kLogin + R"(, ["expect", "UID FETCH 1,2,3,4,5,6,7,8 (UID FLAGS"],
            ["expect", "UID FETCH 9 (UID FLAGS"], )" + (in_order ? first + ", " + second : second + ", " + first) +
                          R"(, ["expect", "NOOP"], ["send", "A0004 OK done\r\n"]])");
        auto session = connect(peer);
        ASSERT_TRUE(session) << session.error().full();
        auto headers = fetch_headers(**session, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        ASSERT_TRUE(headers) << headers.error().full();
        // UIDs 2 to 8 get no FETCH line. A UID the server does not return is left out of the
        // result and is no error.
        ASSERT_EQ(headers->size(), 2u);
        // Headers are returned in order of arrival, not of UID, so the expected positions swap
        // with the replies.
        EXPECT_EQ((*headers)[in_order ? 0 : 1].uid, 1u);
        EXPECT_EQ((*headers)[in_order ? 1 : 0].header, "Subject: b\r\n\r\n");
        EXPECT_TRUE((*session)->command("NOOP"));
    }
}

// The change is announced while the client still waits for the "+" line. It has to be remembered,
// since the peer sends nothing more until it reads DONE, and the exchange must still be finished
// in step.
TEST(ImapScripted, ExistsBeforeIdleContinuationIsAChangeNotAFailure) {
    ScriptedPeer peer("[" + kLogin + R"(, ["expect", "IDLE"], ["send", "* 5 EXISTS\r\n+ idling\r\n"],
        ["expect", "DONE"], ["send", "A0002 OK idle done\r\n"]])");
    auto session = connect(peer);
    ASSERT_TRUE(session);
    auto changed = wait_for_change(**session, "INBOX", true, std::chrono::seconds(10));
    ASSERT_TRUE(changed) << changed.error().full();
    EXPECT_TRUE(*changed);
}

TEST(ImapScripted, KeepAlivesDoNotStretchTheIdleDeadline) {
    // Keep-alives every 0.2 s for 2 s, then new mail: a wait of 1 s must end
    // with no change before the new mail arrives.
    std::string steps = "[" + kLogin + R"(, ["expect", "IDLE"], ["send", "+ idling\r\n"])";
    // Ten rounds of 0.2 s put the EXISTS at about 2 s. If each keep-alive restarted the 1 s wait,
    // the client would still be idling then and would report a change.
    for (int i = 0; i < 10; ++i) steps += R"(, ["pause", 0.2], ["send", "* OK Still here\r\n"])";
    steps += R"(, ["send", "* 9 EXISTS\r\n"], ["expect", "DONE"], ["send", "A0002 OK idle done\r\n"]])";
    ScriptedPeer peer(steps);
    auto session = connect(peer);
    ASSERT_TRUE(session);
    auto changed = wait_for_change(**session, "INBOX", true, std::chrono::seconds(1));
    ASSERT_TRUE(changed) << changed.error().full();
    EXPECT_FALSE(*changed);
}

// The refusal must come back as an error, not as "no change". Unlike a refused login, the server's
// own words are kept in it.
TEST(ImapScripted, IdleRefusedWithNoIsTheClientsError) {
    ScriptedPeer peer("[" + kLogin + R"(, ["expect", "IDLE"], ["send", "{tag} NO not now\r\n"]])");
    auto session = connect(peer);
    ASSERT_TRUE(session);
    auto changed = wait_for_change(**session, "INBOX", true, std::chrono::seconds(5));
    ASSERT_FALSE(changed);
    EXPECT_NE(changed.error().full().find("not now"), std::string::npos);
}

// Scripts a CAPABILITY reply of exactly total bytes, counted from "* " to the end of the tagged
// line. The 4 covers "* " and the line end after the padding; the completion is 15 bytes. For a
// total of 100 the padding is 81, and 2 + 81 + 2 + 15 = 100. A total below 19 would wrap the
// unsigned subtraction.
std::string sized_reply_steps(std::size_t total) {
    const std::string completion = "{tag} OK done\r\n";  // the tag A0002 has the same length as {tag}
    std::size_t padding = total - completion.size() - 4;
    return "[" + kLogin + R"(, ["expect", "CAPABILITY"], ["send", "* "], ["send_bytes", )" + std::to_string(padding) +
           R"(, "x"], ["send", "\r\n{tag} OK done\r\n"]])";
}

// The limit is inclusive. The greeting and login reply came before this response and do not count
// towards it.
TEST(ImapScripted, ResponseOfExactlyTheLimitIsAccepted) {
    ScriptedPeer peer(sized_reply_steps(kResponseLimit));
    auto session = connect(peer);
    ASSERT_TRUE(session);
    EXPECT_TRUE((*session)->command("CAPABILITY"));
}

TEST(ImapScripted, ResponseOneByteOverTheLimitFails) {
    ScriptedPeer peer(sized_reply_steps(kResponseLimit + 1));
    auto session = connect(peer);
    ASSERT_TRUE(session);
    auto reply = (*session)->command("CAPABILITY");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(), "IMAP response limit exceeded");
}

// SELECT, the search for new UIDs and the window's flag fetch go out together;
// a server may complete the last two in either order.
TEST(ImapScripted, FolderLookupsTakeCompletionsInAnyOrder) {
    // The js delimiter is needed because the script contains a parenthesis followed by a quote, as
    // in (UID FLAGS)", which would end a plain raw string. The data lines are also interleaved:
    // the SEARCH result follows A0004, and the flags of UID 2 arrive after their own fetch has
    // completed. Results must therefore be sorted by kind, not by the next completion.
    ScriptedPeer peer("[" + kLogin + R"js(, ["expect", "SELECT \"INBOX\""], ["expect", "UID SEARCH UID 4:*"],
        ["expect", "UID FETCH 2,3 (UID FLAGS)"],
        ["send", "* 5 EXISTS\r\n* OK [UIDVALIDITY 9] ok\r\nA0002 OK selected\r\n"],
        ["send", "* 3 FETCH (UID 3 FLAGS (\\Seen))\r\nA0004 OK fetched\r\n* SEARCH 3 4 5\r\n"],
        ["send", "* 2 FETCH (UID 2 FLAGS ())\r\nA0003 OK searched\r\n"],
        ["expect", "UID FETCH 7"], ["send", "* 4 FETCH (UID 7 FLAGS (\\Flagged))\r\n{tag} OK fetched\r\n"]])js");
    auto session = connect(peer);
    ASSERT_TRUE(session) << session.error().full();
    auto opened = open_folder_with_lookups(**session, "INBOX", 3, 300, {2, 3});
    ASSERT_TRUE(opened) << opened.error().full();
    EXPECT_EQ(opened->status.uid_validity, 9u);
    EXPECT_EQ(opened->status.exists, 5u);
    // The last known UID is 3, so the search asks for 4:*. The server's answer includes 3 all the
    // same, as such a range may when it reaches the highest UID, and it has to be dropped.
    EXPECT_EQ(opened->new_uids, (std::vector<std::uint32_t>{4, 5}));
    ASSERT_EQ(opened->window_flags.size(), 2u);
    EXPECT_TRUE(opened->window_flags.at(3).seen);
    EXPECT_FALSE(opened->window_flags.at(2).seen);
    auto after = fetch_flags(**session, {7});
    ASSERT_TRUE(after) << after.error().full();
    EXPECT_TRUE(after->at(7).flagged) << "the session is still in step";
}

// A refused SELECT explains the refusals that follow it, and every reply is
// read, so the next command gets its own.
TEST(ImapScripted, RefusedSelectIsTheLookupsError) {
    ScriptedPeer peer("[" + kLogin + R"js(, ["expect", "SELECT"], ["expect", "UID SEARCH"], ["expect", "UID FETCH"],
        ["send", "A0002 NO [NONEXISTENT] Mailbox doesn't exist\r\nA0004 BAD No mailbox selected\r\n"],
        ["send", "A0003 BAD No mailbox selected\r\n"],
        ["expect", "UID FETCH 7"], ["send", "* 4 FETCH (UID 7 FLAGS ())\r\n{tag} OK fetched\r\n"]])js");
    auto session = connect(peer);
    ASSERT_TRUE(session) << session.error().full();
    auto opened = open_folder_with_lookups(**session, "Gone", 3, 300, {2});
    ASSERT_FALSE(opened);
    // The later BAD replies say "No mailbox selected", which is a consequence; the error must
    // carry the SELECT's own text.
    EXPECT_NE(opened.error().full().find("Mailbox doesn't exist"), std::string::npos) << opened.error().full();
    auto after = fetch_flags(**session, {7});
    ASSERT_TRUE(after) << after.error().full();
    EXPECT_TRUE(after->contains(7));
}

}  // namespace
}  // namespace quillery::imap
