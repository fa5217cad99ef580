/*
 * Builds mails from one fixed account and checks what build_message returns: the raw bytes, the
 * message id, the SMTP envelope or the error text. Two small fixtures supply a valid account and
 * mail, and a test changes just the fields it is about. Header shape is checked by scanning the
 * bytes before the first blank line. The subject and name tests also feed those headers back
 * through the MIME parser, so that what a reader sees is compared with what was typed.
 */
#include <gtest/gtest.h>

#include "mime/message_parser.h"
#include "smtp/message_builder.h"

namespace quillery {
namespace {

Account sender() {
    Account account;
    account.id = "acc";
    account.email = "Me@Example.com";
    account.senderName = "Mario Rossi";
    return account;
}

OutgoingMail mail_to(std::vector<MailAddress> to) {
    OutgoingMail mail;
    mail.account_id = "acc";
    mail.to = std::move(to);
    mail.subject = "Hello";
    mail.body = "Plain body\n";
    return mail;
}

// Lists the header names in order, each followed by a comma, so an expected list ends in a comma
// too. "To: a\r\n b\r\nCc: c" gives "To,Cc,".
std::string header_names(const std::string& bytes) {
    std::string names;
    std::string_view head = std::string_view(bytes).substr(0, bytes.find("\r\n\r\n"));
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t end = head.find("\r\n", start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A line that starts with a space continues the header above it and has no name of its
        // own.
        if (!line.empty() && line.front() != ' ') names += std::string(line.substr(0, line.find(':'))) + ",";
        // The head was cut before the blank line, so its last header has no line end and finishes
        // the loop here.
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return names;
}

TEST(MessageBuilder, HeaderOrderAndPlainShape) {
    auto mail = mail_to({make_mail_address("Ann", "ann@example.com")});
    mail.cc = {make_mail_address(std::nullopt, "cc@example.com")};
    mail.in_reply_to = "<a@b>";
    mail.references = {"<a@b>", "<c@d>"};
    auto built = build_message(sender(), mail);
    ASSERT_TRUE(built) << built.error().full();
    EXPECT_EQ(header_names(built->bytes),
              "From,Subject,Message-ID,To,Cc,In-Reply-To,References,MIME-Version,Date,Content-Type,"
              "Content-Transfer-Encoding,");
    EXPECT_NE(built->bytes.find("From: Mario Rossi <me@example.com>\r\n"), std::string::npos);
    EXPECT_NE(built->bytes.find("References: <a@b> <c@d>\r\n"), std::string::npos);
    EXPECT_NE(built->bytes.find("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 7bit"),
              std::string::npos);
    // One "<", 36 generated characters and the 11 of "@localhost>" make 48.
    EXPECT_EQ(built->message_id.size(), 1 + 36 + 11);
    EXPECT_TRUE(built->message_id.ends_with("@localhost>"));
    EXPECT_EQ(built->envelope.sender, "me@example.com");
    // The envelope takes To first and then Cc, as bare addresses without names.
    EXPECT_EQ(built->envelope.recipients, (std::vector<std::string>{"ann@example.com", "cc@example.com"}));
}

// A hidden recipient alone is enough to send: it must reach the envelope, while the headers show
// neither a Bcc line nor an empty To line.
TEST(MessageBuilder, BccOnlyStaysOutOfTheHeaders) {
    OutgoingMail mail = mail_to({});
    mail.bcc = {make_mail_address(std::nullopt, "hidden@example.com")};
    Account account = sender();
    // With no sender name, From is expected as the bare address, without angle brackets.
    account.senderName = "";
    auto built = build_message(account, mail);
    ASSERT_TRUE(built);
    // This searches all the bytes, so an In-Reply-To header would match as well; the mail
    // therefore sets none.
    EXPECT_EQ(built->bytes.find("To:"), std::string::npos);
    EXPECT_EQ(built->bytes.find("Bcc:"), std::string::npos);
    EXPECT_NE(built->bytes.find("From: me@example.com\r\n"), std::string::npos);
    EXPECT_EQ(built->envelope.recipients, std::vector<std::string>{"hidden@example.com"});
}

TEST(MessageBuilder, RefusalsInOrder) {
    auto base = mail_to({make_mail_address(std::nullopt, "ann@example.com")});
    struct Case {
        std::function<void(OutgoingMail&)> change;
        std::string error;
    };
    // Each entry spoils one property of a valid mail. The subject with a line feed would otherwise
    // start a Bcc header of its own. The ids fail for being empty, holding a blank, a second "<"
    // or a UTF-8 no-break space, or lacking the "@".
    std::vector<Case> cases{
        {[](OutgoingMail& m) { m.account_id = "other"; }, "L'account di invio non corrisponde"},
        {[](OutgoingMail& m) { m.to.clear(); }, "Indicare almeno un destinatario"},
        {[](OutgoingMail& m) { m.subject = "a\tb"; }, "Carattere di controllo non consentito nelle intestazioni email"},
        {[](OutgoingMail& m) { m.subject = "a\nBcc: x@y"; },
         "Carattere di controllo non consentito nelle intestazioni email"},
        {[](OutgoingMail& m) { m.to[0].address = "no-at-sign"; }, "Indirizzo email non valido"},
        {[](OutgoingMail& m) { m.in_reply_to = ""; }, "Message-ID non valido"},
        {[](OutgoingMail& m) { m.in_reply_to = "<a b@c>"; }, "Message-ID non valido"},
        {[](OutgoingMail& m) { m.in_reply_to = "<a<b@c>"; }, "Message-ID non valido"},
        {[](OutgoingMail& m) { m.in_reply_to = "<ab>"; }, "Message-ID non valido"},
        {[](OutgoingMail& m) { m.references = {"<a\xc2\xa0@b>"}; }, "Message-ID non valido"},
        {[](OutgoingMail& m) { m.attachments = {{"", "application/pdf", "x"}}; }, "Nome allegato mancante"},
        {[](OutgoingMail& m) { m.attachments = {{"a.pdf", "pdf", "x"}}; }, "Tipo MIME dell'allegato non valido"},
        {[](OutgoingMail& m) { m.body = std::string(kMaxOutgoingBytes + 1, 'a'); },
         "Email superiore al limite di 50 MiB"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        OutgoingMail mail = base;
        c.change(mail);
        auto built = build_message(sender(), mail);
        ASSERT_FALSE(built) << c.error;
        EXPECT_EQ(built.error().message(), c.error);
    }
    EXPECT_TRUE(check_message_id("<abc@def>"));
    OutgoingMail exact = base;
    // A body of exactly the limit passes although the headers come on top, so the limit does not
    // count the finished bytes; one byte more is refused above.
    exact.body = std::string(kMaxOutgoingBytes, 'a');
    EXPECT_TRUE(build_message(sender(), exact));
    // Only an empty attachment name is refused; one made of blanks is accepted.
    OutgoingMail spaces = base;
    spaces.attachments = {{"   ", "application/octet-stream", "x"}};
    EXPECT_TRUE(build_message(sender(), spaces));
}

// Measures physical lines, without their CRLF and without joining folded ones. For "A: b\r\nC: dd"
// the lines are 4 and 5 bytes long and the result is 5; the last line has no CRLF, so its end is
// capped at the size of the head.
std::size_t longest_header_line(const std::string& bytes) {
    std::string_view head = std::string_view(bytes).substr(0, bytes.find("\r\n\r\n"));
    std::size_t longest = 0;
    for (std::size_t start = 0; start <= head.size();) {
        std::size_t end = std::min(head.find("\r\n", start), head.size());
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    return longest;
}

TEST(MessageBuilder, ASubjectArrivesAsTypedOnLinesOfAtMost78Bytes) {
    std::string words;
    // Ten words of 8 bytes and thirty of 9 make 350 bytes: far too long for one line, but with
    // blanks to fold at, so no encoding is expected.
    for (int i = 0; i < 40; ++i) words += "parola" + std::to_string(i) + " ";
    // Encoding is expected for non-ASCII text, for text that already looks like an encoded word,
    // and for a run without blanks that no line can hold. The double blank checks that folding and
    // reading back keep both.
    const struct {
        std::string subject;
        bool encoded;
    } cases[] = {
        {"Hello", false},
        {"", false},
        {words + "fine", false},
        {"due  spazi", false},
        {"Prova =?utf-8?q?ciao?= fine", true},
        {"=?utf-8?b?Y2lhbw==?=", true},
        {"M14 " + std::string(1100, 'x'), true},
        {std::string(1100, 'y'), true},
        {"Citt\xC3\xA0 " + std::string(300, 'z') + " \xE2\x82\xAC", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.substr(0, 40));
        auto mail = mail_to({make_mail_address(std::nullopt, "ann@example.com")});
        mail.subject = c.subject;
        auto built = build_message(sender(), mail);
        ASSERT_TRUE(built) << built.error().full();
        EXPECT_LE(longest_header_line(built->bytes), 78u);
        // Comparing two booleans also catches a subject encoded without need. The subject that
        // itself starts with "=?utf-8?b?" would match even if sent untouched; only the comparison
        // after parsing tells the two apart.
        EXPECT_EQ(built->bytes.find("Subject: =?utf-8?b?") != std::string::npos, c.encoded);
        // The 4 extra bytes keep the blank line that ends the headers.
        const std::string head = built->bytes.substr(0, built->bytes.find("\r\n\r\n") + 4);
        EXPECT_EQ(mime::parse_fetched_headers(head, Folder{}, 1, UtcTime{}, {}).subject, c.subject);
    }
}

// A name, the sender's or a recipient's, arrives as typed too: readers decode
// "=?" words in a name as in a subject, and a name no line can hold is split.
TEST(MessageBuilder, ANameArrivesAsTypedOnLinesOfAtMost78Bytes) {
    // The second field is how the written value must begin. A comma needs quotes, since it
    // otherwise separates addresses; 80 letters without a blank exceed a 78-byte line and must be
    // encoded.
    const struct {
        std::string name;
        std::string_view written;
    } cases[] = {
        {"Luca Rossi", "Luca Rossi <"},
        {"Rossi, Luca", "\"Rossi, Luca\" <"},
        {"Prova =?utf-8?q?ciao?= fine", "=?utf-8?b?"},
        {"\"Luca\" =?x?q?y?=", "=?utf-8?b?"},
        {std::string(1100, 'x'), "=?utf-8?b?"},
        {"Luca " + std::string(80, 'r'), "=?utf-8?b?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        Account account = sender();
        account.senderName = c.name;
        auto built = build_message(account, mail_to({make_mail_address(c.name, "ann@example.com")}));
        ASSERT_TRUE(built) << built.error().full();
        EXPECT_LE(longest_header_line(built->bytes), 78u);
        EXPECT_NE(built->bytes.find("From: " + std::string(c.written)), std::string::npos);
        EXPECT_NE(built->bytes.find("To: " + std::string(c.written)), std::string::npos);
        const std::string head = built->bytes.substr(0, built->bytes.find("\r\n\r\n") + 4);
        const MailMessage read = mime::parse_fetched_headers(head, Folder{}, 1, UtcTime{}, {});
        EXPECT_EQ(read.fromName, c.name);
        // A comma read as a separator would give two recipients, and the index below needs one to
        // exist.
        ASSERT_EQ(read.toList.size(), 1u);
        EXPECT_EQ(read.toList[0].name, c.name);
    }
}

TEST(MessageBuilder, AlternativeInsideMixedWithEncodedNames) {
    auto mail = mail_to({make_mail_address("Zoë", "z@example.com")});
    mail.subject = "Città";
    mail.html_body = "<p>Ciao</p>";
    // The length is given because the data is binary: 4 ASCII bytes and 2 above 0x7F. Those two
    // call for base64, while the short ASCII text stays 7bit with its own charset.
    mail.attachments = {{"résumé.pdf", "application/pdf", std::string("%PDF\x80\x81", 6)},
                        {"notes.txt", "text/plain; charset=us-ascii", "short text\r\n"}};
    auto built = build_message(sender(), mail);
    ASSERT_TRUE(built) << built.error().full();
    const std::string& b = built->bytes;
    EXPECT_NE(b.find("Subject: =?utf-8?b?"), std::string::npos);
    EXPECT_NE(b.find("To: =?utf-8?b?"), std::string::npos);
    EXPECT_NE(b.find("Content-Type: multipart/mixed;\r\n boundary=\""), std::string::npos);
    std::size_t alternative = b.find("Content-Type: multipart/alternative");
    std::size_t plain = b.find("text/plain; charset=utf-8");
    std::size_t html = b.find("text/html; charset=utf-8");
    ASSERT_NE(alternative, std::string::npos);
    // Mail readers prefer the last alternative they can show, so plain text has to come before
    // HTML. The attached note is us-ascii and cannot be mistaken for the body.
    EXPECT_LT(alternative, plain);
    EXPECT_LT(plain, html);
    EXPECT_NE(b.find("Content-Disposition: attachment; filename*0*=utf-8''r%C3%A9sum%C3%A9.pdf\r\n"
                     "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64"),
              std::string::npos);
    EXPECT_NE(b.find("filename=\"notes.txt\"\r\nContent-Type: text/plain; charset=us-ascii\r\n"
                     "Content-Transfer-Encoding: 7bit"),
              std::string::npos);
    EXPECT_EQ(b.find("Content-ID"), std::string::npos);

    // Building the same mail again must give a new id.
    auto again = build_message(sender(), mail);
    EXPECT_NE(again->message_id, built->message_id);
}

}  // namespace
}  // namespace quillery
