/*
 * Feeds raw messages to the MIME parser and checks three views of the same bytes: the bodies and
 * attachment list from parse_body, the images from parse_inline_images, and the content
 * extract_attachment returns for a section. The section number ties them together: a number listed
 * by the first must fetch the right bytes from the last. Further tests probe the size, depth and
 * count limits from both sides, and turn fetched header blocks into messages with fallbacks for
 * what cannot be read. Input comes from sample files or is built in place, so line ends and sizes
 * are exact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "mime/message_parser.h"
#include "mime/mime_part.h"

namespace quillery::mime {
namespace {

// QUILLERY_MIME_SAMPLES must name the sample directory, because a std::string cannot be built from
// the null that getenv returns for an unset variable. Binary mode keeps the line ends as stored. A
// file that cannot be opened reads as an empty string, so a wrong path shows up as failed
// expectations on the content.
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
    ASSERT_EQ(body->attachments.size(), 3u);
    // The values are section, file name, type and size. The size is that of the content handed
    // out: 8 is the length of "%PDF-1.4", which section 2 returns below. "allegato" stands in
    // where the part has no name.
    EXPECT_EQ(body->attachments[0], (AttachmentInfo{"2", "allegato", "application/pdf", 8}));
    EXPECT_EQ(body->attachments[1].filename, "notes.txt");
    EXPECT_EQ(body->attachments[1].section, "3");
    // The html does not draw the image, so it is listed like any other part.
    EXPECT_EQ(body->attachments[2], (AttachmentInfo{"4", "allegato.png", "image/png", 6}));

    auto images = parse_inline_images(raw);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 1u);
    EXPECT_EQ((*images)[0].content_id, "logo@x");
    EXPECT_EQ((*images)[0].section, "4");

    EXPECT_EQ(*extract_attachment(raw, "2"), "%PDF-1.4");
    // Sections count from 1 and go down one level per dot, so 1.2 is the second child of the first
    // part. Body parts can be fetched this way too, although they are not listed as attachments.
    EXPECT_EQ(*extract_attachment(raw, "1.2"), "<p>Caff\xc3\xa8</p>");
    // These are malformed: zero, a trailing dot, a letter, nothing at all, and a number too large
    // to hold. A well-formed section that does not exist, such as 5, gets a different error.
    for (std::string bad : {"0", "2.", "a", "", "99999999999999999999999"})
        EXPECT_EQ(extract_attachment(raw, bad).error().message(), "Sezione MIME non valida") << bad;
    EXPECT_EQ(extract_attachment(raw, "5").error().message(), "Allegato non trovato");
    // A message that is not multipart has its body as section 1. The byte \xe9 comes back as it
    // was sent, whereas parse_body turns the same text into UTF-8: extraction does not convert the
    // charset.
    EXPECT_EQ(*extract_attachment(sample("plain.eml"), "1"), "Just text, caf\xe9.\r\n");
}

TEST(MessageParser, NestedMessageBrokenBoundaryAndUnknownCharset) {
    auto nested = parse_body(sample("nested.eml"));
    ASSERT_TRUE(nested);
    // The attached message is listed as one attachment, and its own text does not replace or
    // extend the outer body.
    EXPECT_EQ(nested->text, "outer body");
    ASSERT_EQ(nested->attachments.size(), 1u);
    EXPECT_EQ(nested->attachments[0].filename, "r\xc3\xa9sum\xc3\xa9.eml");
    EXPECT_EQ(nested->attachments[0].mimeType, "message/rfc822");

    auto broken = parse_body(sample("broken_boundary.eml"));
    ASSERT_TRUE(broken) << broken.error().full();
    EXPECT_EQ(broken->text, "na\xc3\xafve");  // unknown label: ISO-8859-1
    // The line end stays in the html because no closing delimiter follows to claim it.
    EXPECT_EQ(broken->html, "<b>never closed</b>\r\n");

    auto no_boundary = parse_body(sample("multipart_without_boundary.eml"));
    ASSERT_TRUE(no_boundary);
    // A multipart that names no boundary cannot be split. It still parses, but gives no text.
    EXPECT_FALSE(no_boundary->text);
}

// Builds the given number of multiparts, one inside the other, around a single text part. Opening
// lines are appended and closing ones are put in front of the tail, so the innermost closes first:
// two levels give --b0, --b1, the text, --b1--, --b0--.
std::string nested_message(int levels) {
    std::string raw = "Subject: deep\r\n";
    std::string tail;
    for (int i = 0; i < levels; ++i) {
        raw += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" + std::to_string(i) + "\r\n";
        tail = "\r\n--b" + std::to_string(i) + "--\r\n" + tail;
    }
    return raw + "Content-Type: text/plain\r\n\r\ndeep" + tail;
}

// Pins both sides of the limits: 32 nested multiparts pass and 33 fail.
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
    // Together with the multipart that holds them, 1023 children make 1024 parts; one more child
    // goes over the limit.
    EXPECT_TRUE(parse_body(many(1023)));
    EXPECT_EQ(parse_body(many(1024)).error().full(), "Contenuto MIME non valido: MIME nesting or part limit exceeded");
    EXPECT_EQ(parse_body(std::string(kMaxMessageBytes + 1, 'a')).error().full(), "Email superiore al limite di 50 MiB");
}

TEST(MessageParser, InlineImageCaps) {
    auto image = [](const std::string& id, std::size_t bytes) {
        return "--x\r\nContent-Type: image/gif\r\nContent-ID: " + id + "\r\n\r\n" + std::string(bytes, 'g') + "\r\n";
    };
    std::string raw = "Content-Type: multipart/related; boundary=x\r\n\r\n";
    // The length of a Content-ID is judged without its angle brackets: 512 characters pass
    // although the field holds 514, while 513 are refused. An image that is refused is skipped
    // without an error.
    raw += image("<" + std::string(513, 'a') + ">", 1) + image("<" + std::string(512, 'b') + ">", 1);
    // The 6 MiB image is left out, but the 10-byte one after it is still taken, so one oversized
    // image does not end the search.
    raw += image("<big>", 6 * 1024 * 1024) + image("<small>", 10);
    // With "b" and "small" these 70 make 72 acceptable images. Reaching kMaxInlineImages shortens
    // the list and does not fail the call.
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
    // The sender is inside a group, so the group name "Team" has to be passed over to reach its
    // first member. References is folded over two lines. There is no body here, so hasAttachments
    // can rest on nothing but these headers.
    std::string header =
        "From: Team: Ann <Ann@Example.com>, bob@example.com;\r\nTo: x@example.com, \"Y\" <y@example.com>\r\n"
        "Subject: =?iso-8859-1?q?Caff=E8?= time\r\nDate: Mon, 02 Jan 2023 10:00:00 +0100\r\n"
        "Message-ID: <m1@x>\r\nReferences: <a@x>\r\n <b@x>\r\nContent-Type: multipart/mixed; boundary=q\r\n\r\n";
    MailMessage message = parse_fetched_headers(header, folder, 42, internal, {true, false, true});
    EXPECT_EQ(message.id, "acc|INBOX|42");
    // The address is lower-cased, while the display name keeps its case.
    EXPECT_EQ(message.fromAddress, "ann@example.com");
    EXPECT_EQ(message.fromName, "Ann");
    EXPECT_EQ(message.subject, "Caff\xc3\xa8 time");
    EXPECT_EQ(format_store_datetime(message.date), "2023-01-02 09:00:00.000");
    EXPECT_EQ(message.toList.size(), 2u);
    EXPECT_TRUE(message.hasAttachments);
    EXPECT_TRUE(message.isSeen);
    EXPECT_EQ(message.messageId, "<m1@x>");

    // Missing fields give empty strings, and a Date that cannot be read gives way to the internal
    // date.
    MailMessage bare = parse_fetched_headers("X-Other: 1\r\nDate: not a date\r\n\r\n", folder, 1, internal, {});
    EXPECT_EQ(bare.subject, "");
    EXPECT_EQ(bare.fromAddress, "");
    EXPECT_EQ(bare.date, internal);
}

// What a reader of a received message sees: its bodies, the listed
// attachments and the bytes each listed section gives back.
struct ReceivedCase {
    const char* what;
    std::string raw;
    // nullopt means the message has no body of that kind, which is not the same as an empty one.
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::vector<AttachmentInfo> attachments;
    // Runs parallel to attachments: entry i is what extracting the section of attachment i must
    // return.
    std::vector<std::string> attachment_bytes;
};

// The final line end matters for the sizes. As a whole message body it is kept, giving size();
// when a delimiter follows directly, that line end belongs to the delimiter and the part is size()
// - 2 bytes long.
const std::string kInner = "From: a@example.com\r\nSubject: inner\r\n\r\ninner body\r\n";

std::vector<ReceivedCase> received_cases() {
    // The digest's parts have no headers of their own, just a blank line after the delimiter.
    // Inside multipart/digest such a part is a message/rfc822, not plain text. A digit is appended
    // to tell the three apart, hence size() + 1.
    std::string digest_entry = "Subject: entry\r\n\r\nentry text";
    // In the bounce this block is followed by an extra line end before the delimiter, so it keeps
    // its own and is listed at its full size.
    std::string headers_part = "From: a@example.com\r\nSubject: lost\r\n";
    // Nameless parts are called "allegato", with an extension for some types: .eml for
    // message/rfc822, .html for text/html, .txt for text/plain, and none for text/enriched or
    // octet-stream. A multipart marked as an attachment is listed through its leaves (2.1, 2.2),
    // not as a unit. An image counts as drawn when the html refers to its Content-ID, ignoring
    // case: CID:I@x matches <i@x>. Expected bytes holding a zero byte are given an explicit
    // length, since a plain literal would stop there; AAEC/w== decodes to four bytes.
    return {
        {"forwarded message as the whole body", "Subject: fwd\r\nContent-Type: message/rfc822\r\n\r\n" + kInner,
         std::nullopt, std::nullopt, {{"1", "allegato.eml", "message/rfc822", kInner.size()}}, {kInner}},
        {"digest of three messages",
         "Content-Type: multipart/digest; boundary=d\r\n\r\n--d\r\n\r\n" + digest_entry + "1\r\n--d\r\n\r\n" +
             digest_entry + "2\r\n--d\r\n\r\n" + digest_entry + "3\r\n--d--\r\n",
         std::nullopt, std::nullopt,
         {{"1", "allegato.eml", "message/rfc822", digest_entry.size() + 1},
          {"2", "allegato.eml", "message/rfc822", digest_entry.size() + 1},
          {"3", "allegato.eml", "message/rfc822", digest_entry.size() + 1}},
         {digest_entry + "1", digest_entry + "2", digest_entry + "3"}},
        {"bounce with delivery status, headers and the returned message",
         "Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n\r\n"
         "--r\r\nContent-Type: text/plain\r\n\r\nNot delivered\r\n"
         "--r\r\nContent-Type: message/delivery-status\r\n\r\nStatus: 5.1.1\r\n"
         "--r\r\nContent-Type: text/rfc822-headers\r\n\r\n" + headers_part +
             "\r\n--r\r\nContent-Type: message/rfc822\r\n\r\n" + kInner + "--r--\r\n",
         "Not delivered", std::nullopt,
         {{"2", "allegato.txt", "message/delivery-status", 13},
          {"3", "allegato.txt", "text/rfc822-headers", headers_part.size()},
          {"4", "allegato.eml", "message/rfc822", kInner.size() - 2}},
         {"Status: 5.1.1", headers_part, kInner.substr(0, kInner.size() - 2)}},
        {"nameless octet-stream and a second inline text after it",
         "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\nfirst\r\n"
         "--m\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC/w==\r\n"
         "--m\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n-- \r\nlist footer\r\n--m--\r\n",
         "first", std::nullopt,
         {{"2", "allegato", "application/octet-stream", 4}, {"3", "allegato.txt", "text/plain", 16}},
         {std::string("\x00\x01\x02\xff", 4), "-- \r\nlist footer"}},
        {"alternatives not chosen are listed, an image the html draws is not",
         "Content-Type: multipart/alternative; boundary=a\r\n\r\n--a\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
         "--a\r\nContent-Type: text/enriched\r\n\r\n<bold>rich</bold>\r\n"
         "--a\r\nContent-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n"
         "<img src=CID:I@x>\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>other</p>\r\n"
         "--b\r\nContent-Type: image/png\r\nContent-ID: <i@x>\r\n\r\nPNG\r\n--b--\r\n--a--\r\n",
         "plain", "<img src=CID:I@x>",
         {{"2", "allegato", "text/enriched", 17}, {"3.2", "allegato.html", "text/html", 12}},
         {"<bold>rich</bold>", "<p>other</p>"}},
        {"nameless external-body with nothing after its headers",
         "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\nsee the link\r\n"
         "--m\r\nContent-Type: message/external-body; access-type=URL; URL=\"https://example.com/f.pdf\"\r\n\r\n"
         "\r\n--m--\r\n",
         "see the link", std::nullopt, {{"2", "allegato", "message/external-body", 0}}, {""}},
        {"text/x- leaves after the html of a mixed part inside an alternative",
         "Content-Type: multipart/alternative; boundary=a\r\n\r\n--a\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
         "--a\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/html\r\n\r\n<p>h</p>\r\n"
         "--m\r\nContent-Type: text/x-log\r\n\r\nlog line\r\n--m\r\nContent-Type: text/x-patch\r\n\r\n+x\r\n"
         "--m--\r\n--a--\r\n",
         "plain", "<p>h</p>",
         {{"2.2", "allegato", "text/x-log", 8}, {"2.3", "allegato", "text/x-patch", 2}}, {"log line", "+x"}},
        {"nameless octet-streams inside a nested mixed marked as an attachment",
         "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
         "--m\r\nContent-Type: multipart/mixed; boundary=n\r\nContent-Disposition: attachment\r\n\r\n"
         "--n\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAE=\r\n"
         "--n\r\nContent-Type: application/octet-stream\r\n\r\nxyz\r\n--n--\r\n--m--\r\n",
         "body", std::nullopt,
         {{"2.1", "allegato", "application/octet-stream", 2}, {"2.2", "allegato", "application/octet-stream", 3}},
         {std::string("\x00\x01", 2), "xyz"}},
        {"a forwarded alternative is listed leaf by leaf and gives no body",
         "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\nintro\r\n"
         "--m\r\nContent-Type: multipart/alternative; boundary=a\r\nContent-Disposition: attachment\r\n\r\n"
         "--a\r\nContent-Type: text/plain\r\n\r\nfwd plain\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>fwd</p>\r\n"
         "--a--\r\n--m--\r\n",
         "intro", std::nullopt,
         {{"2.1", "allegato.txt", "text/plain", 9}, {"2.2", "allegato.html", "text/html", 10}},
         {"fwd plain", "<p>fwd</p>"}},
        {"an unclosed multipart ending on its delimiter has no empty last part",
         "Content-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\nContent-Type: text/plain\r\n\r\nbody\r\n--m\r\n\r\n",
         "body", std::nullopt, {}, {}},
        {"Content-Type without subtype reads as plain text", "Content-Type: text; charset=us-ascii\r\n\r\nhello\r\n",
         "hello\r\n", std::nullopt, {}, {}},
        {"empty Content-Type reads as plain text", "Content-Type:\r\n\r\nhello\r\n", "hello\r\n", std::nullopt, {}, {}},
        {"unparsable Content-Type reads as plain text", "Content-Type: ;;/\r\n\r\nhello\r\n", "hello\r\n",
         std::nullopt, {}, {}},
        {"a stray header line starts the body",
         "Content-Type: text/html\r\nthis line is no field\r\nX-After: 1\r\n\r\n<p>x</p>",
         std::nullopt, "this line is no field\r\nX-After: 1\r\n\r\n<p>x</p>", {}, {}},
        {"an mbox first line is skipped",
         "From sender@example.com Mon Jan  1 00:00:00 2001\r\nContent-Type: text/html\r\n\r\n<p>x</p>",
         std::nullopt, "<p>x</p>", {}, {}},
    };
}

// Takes the sections from the expected list and not from the parsed one, so the right bytes are
// checked even if the listing is wrong. The ASSERT checks leave the whole test at the first
// failure, while the EXPECT checks let the remaining cases run; SCOPED_TRACE names the case in
// either event.
TEST(MessageParser, EveryReceivedPartIsReachable) {
    for (const auto& c : received_cases()) {
        SCOPED_TRACE(c.what);
        auto body = parse_body(c.raw);
        ASSERT_TRUE(body) << body.error().full();
        EXPECT_EQ(body->text, c.text);
        EXPECT_EQ(body->html, c.html);
        EXPECT_EQ(body->attachments, c.attachments);
        // The double bound lets a case list attachments without giving bytes for the last of them.
        for (std::size_t i = 0; i < c.attachments.size() && i < c.attachment_bytes.size(); ++i) {
            auto bytes = extract_attachment(c.raw, c.attachments[i].section);
            ASSERT_TRUE(bytes) << bytes.error().full();
            EXPECT_EQ(*bytes, c.attachment_bytes[i]) << c.attachments[i].section;
        }
    }
}

TEST(MessageParser, OverLimitIsTheSharedSizeError) {
    std::string huge(kMaxMessageBytes + 1, 'a');
    // The braced list holds its own copies of the errors, so they outlive the temporary results
    // they were taken from. The three entry points must refuse the same input with the same kind
    // and text.
    for (const auto& error : {parse_body(huge).error(), parse_inline_images(huge).error(), extract_attachment(huge, "1").error()}) {
        EXPECT_TRUE(error.is(ErrorKind::over_limit));
        EXPECT_EQ(error.full(), message_over_limit().full());
    }
}

// A date is either understood in full or not used at all. Refused here are a zone stuck to the
// time, an hour of 25 with minute 61, and a date without day or time. Seconds and the weekday may
// be missing. For 9:05:07 at -0230, adding two and a half hours gives 11:35:07 UTC.
TEST(MessageParser, MisreadDatesGiveTheInternalDate) {
    Folder folder;
    folder.id = "acc|INBOX";
    folder.accountId = "acc";
    UtcTime internal{std::chrono::seconds(1'700'000'000)};
    auto date_of = [&](const std::string& date) {
        return format_store_datetime(parse_fetched_headers("Date: " + date + "\r\n\r\n", folder, 1, internal, {}).date);
    };
    const std::string fallback = format_store_datetime(internal);
    EXPECT_EQ(date_of("01 Jan 2001 00:01+0000"), fallback);
    EXPECT_EQ(date_of("Mon, 01 Jan 2001 00:01 +0000"), "2001-01-01 00:01:00.000");
    EXPECT_EQ(date_of("1 Jan 2001 9:05:07 -0230"), "2001-01-01 11:35:07.000");
    EXPECT_EQ(date_of("Mon, 1 Jan 2001 25:61:00 +0000"), fallback);
    EXPECT_EQ(date_of("Jan 2001"), fallback);
}

TEST(MessageParser, HeaderFieldsBeforeAStrayLineAreKept) {
    Folder folder;
    folder.id = "acc|INBOX";
    folder.accountId = "acc";
    // The mbox line at the top is skipped. The line without a colon then ends the header block, so
    // Subject before it is kept and To after it is not read as a field.
    MailMessage message = parse_fetched_headers(
        "From agent@example.com Mon Jan  1 00:00:00 2001\r\nSubject: kept\r\nnot a field\r\nTo: lost@example.com\r\n\r\n",
        folder, 1, {}, {});
    EXPECT_EQ(message.subject, "kept");
    EXPECT_TRUE(message.toList.empty());
    // When the very first line is no field, there are no headers to keep and the subject becomes a
    // placeholder. Readable headers that merely lack a Subject give an empty one instead.
    EXPECT_EQ(parse_fetched_headers("not a field\r\nSubject: x\r\n\r\n", folder, 1, {}, {}).subject,
              "(Intestazioni non valide)");
}

}  // namespace
}  // namespace quillery::mime
