// Submission against the aiosmtpd server delivering into Dovecot.
#include <gtest/gtest.h>

#include "imap/imap_connect.h"
#include "imap/imap_messages.h"
#include "mail_peers.h"
#include "smtp/smtp_client.h"

namespace quillery::smtp {
namespace {

using quillery::testing::MailPeers;
using quillery::testing::ScriptedPeer;

// The two texts tell the user whether a retry is harmless: the first says that nothing was sent,
// the second that the mail may have arrived and a retry could duplicate it.
constexpr std::string_view kNotSent = "Invio SMTP non riuscito; il messaggio non è partito";
constexpr std::string_view kUnconfirmed = "Invio SMTP non confermato; verificare prima di riprovare";

// The second body line starts with a dot, which SMTP must double in transit because a lone dot
// ends the data. The result is dereferenced unchecked, so callers have to pass a valid recipient.
BuiltMessage message_to(const Account& account, const std::string& recipient) {
    OutgoingMail mail;
    mail.account_id = account.id;
    mail.to = {make_mail_address(std::nullopt, recipient)};
    mail.subject = "Ciao";
    mail.body = "Line one\n.leading dot\n";
    return *build_message(account, mail);
}

TEST(SmtpSubmission, BothPortsDeliverAndRefusalsAreReported) {
    MailPeers peers(true);
    Account alice = peers.account("alice");
    std::vector<std::string> ids;
    // 465 speaks TLS from the first byte, 587 switches to it with STARTTLS. The port set last,
    // 587, stays in use for the refusals below.
    for (std::uint16_t port : {std::uint16_t{465}, std::uint16_t{587}}) {
        alice.smtpPort = port;
        auto message = message_to(alice, "bob@example.test");
        auto sent = send_message(alice, MailPeers::password("alice"), message);
        ASSERT_TRUE(sent) << port << ": " << sent.error().full();
        ids.push_back(message.message_id);
        EXPECT_TRUE(test_smtp_connection(alice, MailPeers::password("alice"))) << port;
    }
    // Delivery is checked from the other side, by logging in as the recipient and looking for both
    // message ids.
    auto session = imap::connect_imap(peers.account("bob"), MailPeers::password("bob"));
    ASSERT_TRUE(session);
    for (const auto& id : ids) EXPECT_TRUE(*imap::folder_has_message_id(**session, "INBOX", id)) << id;
    auto raw = imap::fetch_raw_message(**session, 1);
    ASSERT_TRUE(raw && *raw);
    // A dot left doubled would read "\r\n..leading" and not match; the line feeds typed in the
    // body must arrive as CRLF.
    EXPECT_NE((*raw)->find("\r\n.leading dot\r\n"), std::string::npos);

    auto refused = send_message(alice, MailPeers::password("alice"), message_to(alice, "reject@example.test"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), kNotSent);
    // The short message stays the same for each refusal; the server's reply code is found only in
    // the full text.
    EXPECT_NE(refused.error().full().find("550"), std::string::npos);
    auto unknown = send_message(alice, "wrong", message_to(alice, "bob@example.test"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), kNotSent);
    EXPECT_NE(unknown.error().full().find("535"), std::string::npos);

    auto wrong = test_smtp_connection(alice, "wrong");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "Verifica connessione SMTP fallita");
    // The password is the word "wrong" so that this search shows whether it leaks into the error.
    EXPECT_EQ(wrong.error().full().find("wrong"), std::string::npos);
}

// No server is started here: the errors must come from the checks on the port, before a connection
// matters.
TEST(SmtpSubmission, OnlyTheTwoTlsPortsAreUsed) {
    Account account;
    account.smtpHost = "127.0.0.1";
    for (std::uint16_t port : {std::uint16_t{25}, std::uint16_t{2525}})  {
        account.smtpPort = port;
        EXPECT_EQ(test_smtp_connection(account, "x").error().full(),
                  "SMTP: usare 465 per TLS oppure 587 per STARTTLS obbligatorio");
    }
    // Port 0 gets the general address error, not the one about the two TLS ports.
    account.smtpPort = 0;
    EXPECT_EQ(test_smtp_connection(account, "x").error().full(), "Server o porta non validi");
}

// Only a failure once the data is on its way leaves the mail's fate open.
TEST(SmtpSubmission, ARefusalBeforeTheDataTellsThatNothingLeft) {
    // The scripts are pieces of a JSON list, closed by the brackets added in the loop. In raw
    // strings "\r\n" stays an escape, which the JSON parser turns into the real line end.
    const std::string login = R"(["send", "220 hi\r\n"], ["expect", "EHLO"], ["send", "250-hi\r\n250 AUTH PLAIN\r\n"],
        ["expect", "AUTH PLAIN"], ["send", "235 ok\r\n"], ["expect", "MAIL FROM"])";
    const std::string envelope = login + R"(, ["send", "250 ok\r\n"], ["expect", "RCPT TO"], ["send", "250 ok\r\n"],
        ["expect", "DATA"])";
    // The first two cases refuse at MAIL FROM and at DATA, before any content is sent. In the
    // third the server has asked for the content with 354 and then hangs up, so the outcome is
    // unknown.
    const struct {
        std::string steps;
        std::string_view text;
    } cases[] = {
        {login + R"(, ["send", "553 5.7.1 sender refused\r\n"])", kNotSent},
        {envelope + R"(, ["send", "554 5.5.1 no valid recipients\r\n"])", kNotSent},
        {envelope + R"(, ["send", "354 go ahead\r\n"], ["close"])", kUnconfirmed},
    };
    for (const auto& c : cases) {
        // The port is fixed because the client accepts only 465 and 587.
        ScriptedPeer peer("[" + c.steps + "]", 465);
        Account account;
        account.id = "acc";
        account.email = "me@example.test";
        account.smtpHost = peer.address();
        account.smtpPort = peer.port();
        account.username = "user";
        auto sent = send_message(account, "secret", message_to(account, "ann@example.test"));
        ASSERT_FALSE(sent) << c.steps;
        EXPECT_EQ(sent.error().message(), c.text) << sent.error().full();
    }
}

// Takes the steps up to the EHLO reply and adds login, NOOP and QUIT, closing the list.
std::string session_steps(const std::string& greeting_or_ehlo_steps) {
    return "[" + greeting_or_ehlo_steps + R"(, ["expect", "AUTH PLAIN"], ["send", "235 ok\r\n"],
        ["expect", "NOOP"], ["send", "250 ok\r\n"], ["expect", "QUIT"], ["send", "221 bye\r\n"]])";
}

Result<void> test_against(const ScriptedPeer& peer) {
    Account account;
    account.smtpHost = peer.address();
    account.smtpPort = peer.port();
    account.username = "user";
    return test_smtp_connection(account, "secret");
}

// "220 " is 4 bytes, the filler 994 and the CRLF 2: exactly 1000, the longest line accepted.
TEST(SmtpReplies, LineOfExactlyTheCapIsRead) {
    ScriptedPeer peer(session_steps(R"(["send", "220 "], ["send_bytes", 994, "x"], ["send", "\r\n"],
        ["expect", "EHLO [127.0.0.1]"], ["send", "250-hi\r\n250 AUTH PLAIN LOGIN\r\n"])"), 465);
    auto result = test_against(peer);
    EXPECT_TRUE(result) << result.error().full();
}

TEST(SmtpReplies, LineOverTheCapFails) {
    // One filler byte more makes 1001, so the greeting itself fails and no EHLO steps are given.
    ScriptedPeer peer(session_steps(R"(["send", "220 "], ["send_bytes", 995, "x"], ["send", "\r\n"])"), 465);
    auto result = test_against(peer);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().full(), "Verifica connessione SMTP fallita: SMTP response line too long");
}

TEST(SmtpReplies, ReplyOverTheCapFails) {
    std::string steps = R"(["send", "220 hi\r\n"], ["expect", "EHLO"])";
    // Each line has 4 + 894 + 2 = 900 bytes and passes the line cap; 120 of them make 108000
    // bytes, so it is the total of the reply that fails.
    for (int i = 0; i < 120; ++i) steps += R"(, ["send", "250-"], ["send_bytes", 894, "x"], ["send", "\r\n"])";
    steps += R"(, ["send", "250 AUTH PLAIN\r\n"])";
    ScriptedPeer peer(session_steps(steps), 465);
    auto result = test_against(peer);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().full(), "Verifica connessione SMTP fallita: SMTP response too large");
}

}  // namespace
}  // namespace quillery::smtp
