/*
 * Checks the parts of the IMAP code that need no connection: strings and mailbox names on their
 * way out, and response tokens, UIDs and dates on their way in. The functions are called directly
 * and share no state. Input that cannot be represented must give an error instead of an altered
 * value.
 */
#include <gtest/gtest.h>

#include "imap/imap_messages.h"
#include "imap/imap_response.h"

namespace quillery::imap {
namespace {

TEST(ImapSyntax, QuotesBackslashesThenQuotesAndRefusesLineBreaks) {
    EXPECT_EQ(*quote(R"(pa"ss\word)"), R"("pa\"ss\\word")");
    EXPECT_FALSE(quote("line\nbreak"));
    EXPECT_FALSE(quote("carriage\rreturn"));
}

TEST(ImapSyntax, MailboxNamesRefuseControlCharactersAndEscape) {
    EXPECT_EQ(*check_mailbox_name(R"(My "Box")"), R"(My \"Box\")");
    // The list covers a tab, DEL, a line feed and U+0085, a control character that takes two bytes
    // in UTF-8.
    for (std::string bad : {std::string("a\tb"), std::string("a\x7f"), std::string("a\xc2\x85"), std::string("a\nb")})
        EXPECT_EQ(check_mailbox_name(bad).error().message(), "Nome cartella IMAP non valido") << bad;
    EXPECT_TRUE(check_mailbox_name("Posta inviata/è"));
}

TEST(ImapSyntax, TokenizesFetchWithLiteralAndSections) {
    // Literal bytes are held apart from the response text, which keeps just the {5} marker. The
    // tokenizer puts them back as one item, so the line end inside "ab\r\nc" does not split it.
    // The four tokens are "*", "3", "FETCH" and the parenthesised list.
    ImapResponse response{"* 3 FETCH (UID 17 FLAGS (\\Seen) BODY[HEADER]<0> {5}\r\n)\r\n", {"ab\r\nc"}};
    auto tokens = tokenize(response);
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), 4u);
    const auto& items = tokens->at(3).items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[4].text, "BODY[HEADER]<0>");
    EXPECT_EQ(items[5].text, "ab\r\nc");
    EXPECT_EQ(items[3].items.at(0).text, "\\Seen");
}

TEST(ImapSyntax, MessageUidsRefuseValuesOutsideThirtyTwoBits) {
    for (std::int64_t bad : {0LL, -5LL, 4294967296LL}) {
        MailMessage message;
        message.uid = bad;
        EXPECT_EQ(message_uid(message).error().message(), "UID email non valido");
    }
    MailMessage top;
    top.uid = 4294967295LL;
    EXPECT_EQ(*message_uid(top), 4294967295u);
}

TEST(ImapSyntax, InternalDateReadsToUtc) {
    // 21:52:25 at -0800 is eight hours later in UTC, which moves the date to 8 February.
    auto date = parse_internal_date(" 7-Feb-1994 21:52:25 -0800");
    ASSERT_TRUE(date);
    EXPECT_EQ(format_store_datetime(*date), "1994-02-08 05:52:25.000");
    EXPECT_FALSE(parse_internal_date("yesterday"));
    EXPECT_FALSE(parse_internal_date("17-Jul-9996 02:44:25 -0700")) << "beyond what a time holds";
    EXPECT_FALSE(parse_internal_date("01-Jan-1000 00:00:00 +0000"));
    EXPECT_TRUE(parse_internal_date("01-Jan-2200 00:00:00 +0000"));
}

}  // namespace
}  // namespace quillery::imap
