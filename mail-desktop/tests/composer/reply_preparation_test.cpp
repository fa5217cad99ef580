// Answers and forwards: subject prefixes, Message-ID chains, recipients of an
// answer and an answer to all, the quotation and the forward block, and the
// long date of their headers in the nine languages.
#include "composer/quote_date.h"
#include "composer/reply_preparation.h"
#include "local_zone.h"

#include <date/date.h>

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// The fields are read as UTC, so a test that expects a Roman clock time passes one hour less in
// winter and two less in summer: 22:15 on 6 July prints as 00:15 on 7 July.
UtcTime utc(int y, unsigned m, unsigned d, int h, int min) {
    return UtcTime(date::sys_days(date::year(y) / date::month(m) / date::day(d)) + std::chrono::hours(h) +
                   std::chrono::minutes(min));
}

// Only the id and the address are filled in; the other fields keep their defaults.
Account account(std::string id, std::string email) {
    Account a;
    a.id = std::move(id);
    a.email = std::move(email);
    return a;
}

// Built anew at each call, so a test can change a field of its copy without touching the others.
// Nearly every field carries a detail that some expectation below depends on, so a change here has
// to be traced through all the tests that use it.
MailMessage original() {
    MailMessage m;
    m.id = "f|1";
    m.accountId = "work";
    m.subject = "Preventivo";
    m.fromName = "Giulia Bianchi";
    m.fromAddress = "giulia@studio.it";
    m.toList = {{std::nullopt, "io@lavoro.it"}, {std::string("Marco"), "marco@studio.it"}, {std::nullopt, "anna@studio.it"}};
    m.ccList = {{std::nullopt, "luca@altro.it"}, {std::nullopt, "marco@studio.it"}, {std::nullopt, "me@casa.it"}};
    m.messageId = " <<b2@studio.it>> ";
    // Differs from the message's own id, so the references of an answer have two entries to put in
    // order.
    m.threadKey = "<root@studio.it>";
    m.date = utc(2025, 3, 3, 13, 5);  // 14:05 in Rome
    // The closing "> " line is older quoted text: an answer drops it together with the blank line
    // before it, a forward keeps it.
    m.textBody = "Ecco il preventivo.\nCiao\n\n> vecchio testo";
    return m;
}

// Members are built in the order they are declared, so the accounts have to stay above the context
// that is made from them.
class ReplyPreparation : public ::testing::Test {
protected:
    LocalZone zone{"Europe/Rome"};
    std::vector<Account> accounts{account("work", "Io@Lavoro.it"), account("home", "me@casa.it")};
    // "home" is the account to fall back on, deliberately not the one original() belongs to, so a
    // test can tell which of the two was picked.
    ComposerReplyContext context{accounts, "home", true, "it"};
};

TEST(PrefixSubject, KeepsAnExistingPrefixOfItsOwnList) {
    struct Case {
        const char* prefix;
        const char* subject;
        const char* expected;
    };
    // A prefix counts only with its colon, so "Rebus" and "Info" get a new one while "I: Offerta"
    // does not. Answer and forward marks are separate lists: "Re: " still goes in front of "Fwd:
    // Offerta". A subject that is kept comes back unchanged, leading blanks included.
    const Case cases[] = {
        {"Re: ", "RE: Offerta", "RE: Offerta"},
        {"Re: ", "  re: Offerta", "  re: Offerta"},
        {"Re: ", "AW: Termin", "AW: Termin"},
        {"Re: ", "回复: 会议", "回复: 会议"},
        {"Re: ", "Réunion", "Re: Réunion"},
        {"Re: ", "Rebus", "Re: Rebus"},
        {"Re: ", "", "Re: "},
        {"Re: ", "Fwd: Offerta", "Re: Fwd: Offerta"},
        {"Fwd: ", "Re: Offerta", "Fwd: Re: Offerta"},
        {"Fwd: ", "I: Offerta", "I: Offerta"},
        {"Fwd: ", "WG: Termin", "WG: Termin"},
        {"Fwd: ", "转发: 会议", "转发: 会议"},
        {"Fwd: ", "Info", "Fwd: Info"},
    };
    for (const Case& c : cases) EXPECT_EQ(prefix_subject(c.prefix, c.subject), c.expected) << c.prefix << c.subject;
}

TEST(NormalizeMessageId, GivesOnePairOfAngleBracketsOrNothing) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // Outer blanks and brackets are stripped first; what remains needs an @ and may hold no space,
    // not even a no-break one, and no further bracket. Text starting with "subject:" is refused
    // even with an @, since thread keys can have that form without being a Message-ID.
    const Case cases[] = {
        {"  <a1@host.it>  ", "<a1@host.it>"},
        {"<<a1@host.it>>", "<a1@host.it>"},
        {"a1@host.it", "<a1@host.it>"},
        {"a1.host.it", std::nullopt},
        {"<a1 @host.it>", std::nullopt},
        {"<a1\u00a0@host.it>", std::nullopt},
        {"subject:preventivo@x", std::nullopt},
        {"<a<1@host.it>", std::nullopt},
        {"<>", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_message_id(c.text), c.expected) << c.text;
}

TEST(QuoteDateText, WritesTheLocalDateInEachLanguage) {
    LocalZone zone("Europe/Rome");
    struct Case {
        const char* language;
        UtcTime moment;
        const char* expected;
    };
    const UtcTime monday = utc(2025, 3, 3, 13, 5);
    // Tags are matched with their region or script: pt-PT and zh-Hant do not borrow from pt-BR or
    // zh-Hans but fall back to Italian. The English rows cover the edges of the 12-hour clock:
    // 23:30 UTC on 2 March is 00:30 on the 3rd in Rome, written 12:30 AM, and noon is 12:00 PM.
    // The hour is not padded, the minute is (9:09).
    const Case cases[] = {
        {"it", monday, "lunedì 3 marzo 2025 alle ore 14:05"},
        {"en", monday, "Monday, March 3, 2025 at 2:05 PM"},
        {"de", monday, "Montag, 3. März 2025 um 14:05"},
        {"es", monday, "lunes, 3 de marzo de 2025, 14:05"},
        {"fr", monday, "lundi 3 mars 2025 à 14:05"},
        {"nl", monday, "maandag 3 maart 2025 om 14:05"},
        {"pt-BR", monday, "segunda-feira, 3 de março de 2025 às 14:05"},
        {"ja", monday, "2025年3月3日 月曜日 14:05"},
        {"zh-Hans", monday, "2025年3月3日 星期一 14:05"},
        {"pt-PT", monday, "lunedì 3 marzo 2025 alle ore 14:05"},
        {"zh-Hant", monday, "lunedì 3 marzo 2025 alle ore 14:05"},
        {"en", utc(2025, 3, 2, 23, 30), "Monday, March 3, 2025 at 12:30 AM"},
        {"en", utc(2025, 3, 3, 11, 0), "Monday, March 3, 2025 at 12:00 PM"},
        {"en", utc(2025, 3, 3, 8, 9), "Monday, March 3, 2025 at 9:09 AM"},
        // Summer time: two hours ahead of UTC.
        {"it", utc(2025, 7, 6, 22, 15), "lunedì 7 luglio 2025 alle ore 00:15"},
    };
    for (const Case& c : cases) EXPECT_EQ(quote_date_text(c.moment, c.language), c.expected) << c.language;
}

TEST_F(ReplyPreparation, AnswersTheSenderWithTheThreadAndAQuotation) {
    // The first flag asks for an answer to all, the second keeps the recipients and the subject
    // already in the composer.
    const ReplySetup setup = prepare_reply(context, original(), false, false);
    EXPECT_EQ(setup.account_id, "work");
    EXPECT_EQ(setup.to, "Giulia Bianchi <giulia@studio.it>");
    // Unset rather than an empty string when there is nobody to copy.
    EXPECT_EQ(setup.cc, std::nullopt);
    EXPECT_EQ(setup.subject, "Re: Preventivo");
    ASSERT_TRUE(setup.threading);
    EXPECT_EQ(setup.threading->in_reply_to, "<b2@studio.it>");
    // Oldest first: the thread's root, then the message being answered.
    EXPECT_EQ(setup.threading->references, (std::vector<std::string>{"<root@studio.it>", "<b2@studio.it>"}));
    EXPECT_EQ(setup.quoted,
              "Il giorno lunedì 3 marzo 2025 alle ore 14:05 Giulia Bianchi <giulia@studio.it> ha scritto:\n"
              "> Ecco il preventivo.\n> Ciao");
    EXPECT_EQ(setup.show_quoted, std::nullopt);
}

// The sender stays alone in To; the other To recipients come first in Cc, followed by the original
// Cc, each in its own order.
TEST_F(ReplyPreparation, AnswerToAllCopiesTheOthersOnceWithoutTheUser) {
    const ReplySetup setup = prepare_reply(context, original(), true, false);
    EXPECT_EQ(setup.to, "Giulia Bianchi <giulia@studio.it>");
    // Own addresses of every account are left out; the field drops the repeated Marco.
    EXPECT_EQ(setup.cc, "Marco <marco@studio.it>, anna@studio.it, luca@altro.it, marco@studio.it");
}

TEST_F(ReplyPreparation, ThreadingFollowsWhatTheMessageCarries) {
    struct Case {
        std::optional<std::string> message_id;
        std::string thread_key;
        ReplyThreading expected;
    };
    // A thread key equal to the message's own id is listed once. Without a usable id there is
    // nothing to reply to, but a root still goes into the references. A "subject:" key adds
    // nothing.
    const Case cases[] = {
        {"<m@x.it>", "<m@x.it>", {"<m@x.it>", {"<m@x.it>"}}},
        {std::nullopt, "<root@x.it>", {std::nullopt, {"<root@x.it>"}}},
        {"<m@x.it>", "subject:preventivo", {"<m@x.it>", {"<m@x.it>"}}},
        {"senza-chiocciola", "subject:preventivo", {std::nullopt, {}}},
    };
    for (const Case& c : cases) {
        MailMessage message = original();
        message.messageId = c.message_id;
        message.threadKey = c.thread_key;
        // Comparing the optional with a plain value also demands that it is set, so the last row
        // needs a threading that is present but empty.
        EXPECT_EQ(prepare_reply(context, message, false, false).threading, c.expected) << c.thread_key;
    }
}

TEST_F(ReplyPreparation, AnsweringOwnMailGoesToItsRecipients) {
    MailMessage message = original();
    message.fromAddress = "IO@lavoro.it";
    message.fromName.reset();
    const ReplySetup setup = prepare_reply(context, message, true, false);
    EXPECT_EQ(setup.to, "io@lavoro.it, Marco <marco@studio.it>, anna@studio.it");
    EXPECT_EQ(setup.cc, "luca@altro.it");
}

// An account id that is not in the list gives way to the context's "home". Unset To and subject
// mean that the composer's own values stand, while the threading is still supplied.
TEST_F(ReplyPreparation, KeptRecipientsUnknownAccountAndNoQuotation) {
    MailMessage message = original();
    message.accountId = "gone";
    context.quote_original = false;
    const ReplySetup setup = prepare_reply(context, message, false, true);
    EXPECT_EQ(setup.account_id, "home");
    EXPECT_EQ(setup.to, std::nullopt);
    EXPECT_EQ(setup.subject, std::nullopt);
    EXPECT_EQ(setup.quoted, std::nullopt);
    EXPECT_TRUE(setup.threading);
}

// A missing body is quoted like an empty one: the introduction stays and a single "> " line
// follows.
TEST_F(ReplyPreparation, MessageWithoutTextQuotesOneEmptyLine) {
    MailMessage message = original();
    message.textBody.reset();
    EXPECT_TRUE(prepare_reply(context, message, false, false).quoted->ends_with("ha scritto:\n> "));
}

TEST_F(ReplyPreparation, ForwardRepeatsTheMessageUnderItsHeader) {
    MailMessage message = original();
    message.attachments = {{"2", "fattura.pdf", "application/pdf", 10}, {"3", "foto.jpg", "image/jpeg", 20}};
    // Turned off to show that this preference governs answers only: a forward carries the message
    // all the same.
    context.quote_original = false;
    const ReplySetup setup = prepare_forward(context, message);
    EXPECT_EQ(setup.subject, "Fwd: Preventivo");
    // A forward is not tied to the original conversation.
    EXPECT_EQ(setup.threading, std::nullopt);
    EXPECT_EQ(setup.show_quoted, true);
    EXPECT_EQ(setup.quoted,
              "---------- Messaggio inoltrato ----------\n"
              "Da: Giulia Bianchi <giulia@studio.it>\n"
              "Data: lunedì 3 marzo 2025 alle ore 14:05\n"
              "Oggetto: Preventivo\n"
              "A: io@lavoro.it, Marco <marco@studio.it>, anna@studio.it\n"
              "Allegati: fattura.pdf, foto.jpg\n"
              "\n"
              "Ecco il preventivo.\nCiao\n\n> vecchio testo");

    // With nothing to list, the attachment line disappears, but the recipient line stays with an
    // empty value. The expected ending is that line's feed followed by the blank separator, with
    // no body after it.
    message.attachments.clear();
    message.toList.clear();
    message.textBody.reset();
    const std::string bare = *prepare_forward(context, message).quoted;
    EXPECT_EQ(bare.find("Allegati"), std::string::npos);
    EXPECT_TRUE(bare.ends_with("A: \n\n")) << bare;
}

}  // namespace
}  // namespace quillery::test
