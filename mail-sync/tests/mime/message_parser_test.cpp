#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "mime/message_parser.h"
#include "mime/mime_part.h"

namespace quillery::mime {
namespace {

std::string sample(const std::string& name) {
    std::ifstream in(std::string(std::getenv("QUILLERY_MIME_SAMPLES")) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(MessageParser, PlainMessageWithoutMimeHeaders) {
    auto body = parse_body(sample("plain.eml"));
    ASSERT_TRUE(body) << body.error().full();
    EXPECT_EQ(body->text, "Just text, caf\xc3\xa9.\r\n");  // us-ascii reads as windows-1252
    EXPECT_FALSE(body->html);
    EXPECT_TRUE(body->attachments.empty());
}

TEST(MessageParser, MixedWithAlternativeAttachmentsAndInlineImage) {
    std::string raw = sample("mixed.eml");
    auto body = parse_body(raw);
    ASSERT_TRUE(body) << body.error().full();
    EXPECT_EQ(body->text, "Caff\xc3\xa8");
    EXPECT_EQ(body->html, "<p>Caff\xc3\xa8</p>");
    ASSERT_EQ(body->attachments.size(), 2u);
    EXPECT_EQ(body->attachments[0], (AttachmentInfo{"2", "allegato", "application/pdf", 8}));
    EXPECT_EQ(body->attachments[1].filename, "notes.txt");
    EXPECT_EQ(body->attachments[1].section, "3");

    auto images = parse_inline_images(raw);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 1u);
    EXPECT_EQ((*images)[0].content_id, "logo@x");
    EXPECT_EQ((*images)[0].section, "4");

    EXPECT_EQ(*extract_attachment(raw, "2"), "%PDF-1.4");
    EXPECT_EQ(*extract_attachment(raw, "1.2"), "<p>Caff\xc3\xa8</p>");
    for (std::string bad : {"0", "2.", "a", "", "99999999999999999999999"})
        EXPECT_EQ(extract_attachment(raw, bad).error().message(), "Sezione MIME non valida") << bad;
    EXPECT_EQ(extract_attachment(raw, "5").error().message(), "Allegato non trovato");
    EXPECT_EQ(*extract_attachment(sample("plain.eml"), "1"), "Just text, caf\xe9.\r\n");
}

TEST(MessageParser, NestedMessageBrokenBoundaryAndUnknownCharset) {
    auto nested = parse_body(sample("nested.eml"));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->text, "outer body");
    ASSERT_EQ(nested->attachments.size(), 1u);
    EXPECT_EQ(nested->attachments[0].filename, "r\xc3\xa9sum\xc3\xa9.eml");
    EXPECT_EQ(nested->attachments[0].mimeType, "message/rfc822");

    auto broken = parse_body(sample("broken_boundary.eml"));
    ASSERT_TRUE(broken) << broken.error().full();
    EXPECT_EQ(broken->text, "na\xc3\xafve");  // unknown label: ISO-8859-1
    EXPECT_EQ(broken->html, "<b>never closed</b>\r\n");

    auto no_boundary = parse_body(sample("multipart_without_boundary.eml"));
    ASSERT_TRUE(no_boundary);
    EXPECT_FALSE(no_boundary->text);
}

std::string nested_message(int levels) {
    std::string raw = "Subject: deep\r\n";
    std::string tail;
    for (int i = 0; i < levels; ++i) {
        raw += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" + std::to_string(i) + "\r\n";
        tail = "\r\n--b" + std::to_string(i) + "--\r\n" + tail;
    }
    return raw + "Content-Type: text/plain\r\n\r\ndeep" + tail;
}

TEST(MessageParser, NestingAndPartLimits) {
    EXPECT_TRUE(parse_body(nested_message(32)));
    auto too_deep = parse_body(nested_message(33));
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error().full(), "Contenuto MIME non valido: MIME nesting or part limit exceeded");

    auto many = [](int parts) {
        std::string raw = "Content-Type: multipart/mixed; boundary=x\r\n\r\n";
        for (int i = 0; i < parts; ++i) raw += "--x\r\nContent-Type: text/plain\r\n\r\np\r\n";
        return raw + "--x--\r\n";
    };
    EXPECT_TRUE(parse_body(many(1023)));
    EXPECT_EQ(parse_body(many(1024)).error().full(), "Contenuto MIME non valido: MIME nesting or part limit exceeded");
    EXPECT_EQ(parse_body(std::string(kMaxMessageBytes + 1, 'a')).error().full(), "Email superiore al limite di 50 MiB");
}

TEST(MessageParser, InlineImageCaps) {
    auto image = [](const std::string& id, std::size_t bytes) {
        return "--x\r\nContent-Type: image/gif\r\nContent-ID: " + id + "\r\n\r\n" + std::string(bytes, 'g') + "\r\n";
    };
    std::string raw = "Content-Type: multipart/related; boundary=x\r\n\r\n";
    raw += image("<" + std::string(513, 'a') + ">", 1) + image("<" + std::string(512, 'b') + ">", 1);
    raw += image("<big>", 6 * 1024 * 1024) + image("<small>", 10);
    for (int i = 0; i < 70; ++i) raw += image("<n" + std::to_string(i) + ">", 1);
    raw += "--x--\r\n";
    auto images = parse_inline_images(raw);
    ASSERT_TRUE(images) << images.error().full();
    ASSERT_EQ(images->size(), kMaxInlineImages);
    EXPECT_EQ((*images)[0].content_id, std::string(512, 'b'));
    EXPECT_EQ((*images)[1].content_id, "small");
}

TEST(MessageParser, FetchedHeadersBecomeAMessage) {
    Folder folder;
    folder.id = "acc|INBOX";
    folder.accountId = "acc";
    folder.role = FolderRole::inbox;
    UtcTime internal{std::chrono::seconds(1'700'000'000)};
    std::string header =
        "From: Team: Ann <Ann@Example.com>, bob@example.com;\r\nTo: x@example.com, \"Y\" <y@example.com>\r\n"
        "Subject: =?iso-8859-1?q?Caff=E8?= time\r\nDate: Mon, 02 Jan 2023 10:00:00 +0100\r\n"
        "Message-ID: <m1@x>\r\nReferences: <a@x>\r\n <b@x>\r\nContent-Type: multipart/mixed; boundary=q\r\n\r\n";
    MailMessage message = parse_fetched_headers(header, folder, 42, internal, {true, false, true});
    EXPECT_EQ(message.id, "acc|INBOX|42");
    EXPECT_EQ(message.fromAddress, "ann@example.com");
    EXPECT_EQ(message.fromName, "Ann");
    EXPECT_EQ(message.subject, "Caff\xc3\xa8 time");
    EXPECT_EQ(format_store_datetime(message.date), "2023-01-02 09:00:00.000");
    EXPECT_EQ(message.toList.size(), 2u);
    EXPECT_TRUE(message.hasAttachments);
    EXPECT_TRUE(message.isSeen);
    EXPECT_EQ(message.messageId, "<m1@x>");

    MailMessage bare = parse_fetched_headers("X-Other: 1\r\nDate: not a date\r\n\r\n", folder, 1, internal, {});
    EXPECT_EQ(bare.subject, "");
    EXPECT_EQ(bare.fromAddress, "");
    EXPECT_EQ(bare.date, internal);
}

}  // namespace
}  // namespace quillery::mime
