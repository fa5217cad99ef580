/*
 * Checks the path from sent mails to a writing profile and on to the text that describes the style
 * in a prompt. Small corpora are built by hand, analyze_writing_style turns them into counts,
 * rates, phrases and contacts, and the expected figures can be worked out from the texts.
 * Signature learning, language, emoji and phrase ranking are also tested alone. The prompt tests
 * fill a profile directly, so they do not depend on the analysis.
 */
#include "style/style_analysis.h"
#include "style/style_prompt.h"

#include <date/date.h>
#include <gtest/gtest.h>

namespace quillery {
namespace {

using namespace std::chrono_literals;

const UtcTime kDay = date::sys_days{date::year{2025} / 3 / 1};

std::string fmt_address(int k) {
    std::string number = std::to_string(k);
    return "c" + std::string(3 - number.size(), '0') + number + "@x.it";
}

// The day is an offset from kDay, so day 2 is kDay + 48h. Without a recipient the list stays
// empty.
MailMessage sent(std::string id, std::optional<MailAddress> to, int day, std::optional<std::string> text,
                 std::optional<std::string> html = std::nullopt) {
    MailMessage m;
    m.id = std::move(id);
    m.accountId = "acc";
    if (to) m.toList.push_back(*to);
    m.date = kDay + 24h * day;
    m.textBody = std::move(text);
    m.htmlBody = std::move(html);
    return m;
}

// Each mail brings its own case: m1 has a quoted reply below the text, m2 the same address in
// other case with CRLF line ends and an emoji, m3 the account signature, m4 only HTML, m5 no
// recipient, and m6 nothing but a quotation.
std::vector<MailMessage> corpus() {
    const MailAddress anna{"Anna", "anna@x.it"};
    const MailAddress anna_upper{std::nullopt, "Anna@X.it"};
    const MailAddress office{"Ufficio Acquisti", "ufficio@cliente.it"};
    return {
        sent("m1", anna, 1,
             "Ciao Anna,\nti mando il file che mi hai chiesto.\nFammi sapere se va bene!\nA presto\nMario\n\n"
             "Il giorno lun 3 mar 2025 alle 10:00 Anna ha scritto:\n> Mi mandi il file?"),
        sent("m2", anna_upper, 2, "Ciao Anna,\r\nhai visto il documento? \U0001F600\r\nCiao\r\nMario"),
        sent("m3", office, 3,
             "Buongiorno,\nLe invio in allegato il preventivo richiesto.\nResto a disposizione per qualsiasi "
             "chiarimento.\nCordiali saluti\nMario Rossi\nMario Rossi\nStudio Rossi"),
        sent("m4", office, 4, std::nullopt,
             "<div>Buongiorno,</div><div>Le confermo l'appuntamento di domani.</div><div>Cordiali saluti</div>"
             "<div>Mario Rossi</div>"),
        sent("m5", std::nullopt, 5, "Grazie"),
        sent("m6", anna, 6, "> solo citazione"),
    };
}

TEST(StyleAnalysis, ProfileOfASmallCorpus) {
    const auto messages = corpus();
    // The map goes from account id to signature. In m3 the signature starts at the second "Mario
    // Rossi", so the first one remains as the sign-off.
    const auto profile = analyze_writing_style(messages, std::map<std::string, std::string>{{"acc", "Mario Rossi\nStudio Rossi"}});
    ASSERT_TRUE(profile);
    // Six mails go in, but m6 has no text of its own and is not counted.
    EXPECT_EQ(profile->analyzedCount, 5u);
    // Without the sign-off names the five texts have 17, 7, 16, 8 and 1 words. That is 49 / 5 =
    // 9.8, given as 10, and the middle value is 8.
    EXPECT_EQ(profile->averageWords, 10u);
    EXPECT_EQ(profile->medianWords, 8u);
    // Greetings, closings and names are no sentences. The rest has six, of 8, 5, 4, 7, 6 and 5
    // words, which makes 35 / 6.
    EXPECT_DOUBLE_EQ(profile->averageSentenceWords, 35.0 / 6.0);
    // Rates count mails, not characters: one in five has an exclamation mark, one a question and
    // one an emoji. The question mark quoted in m1 does not count.
    EXPECT_DOUBLE_EQ(profile->exclamationRate, 0.2);
    EXPECT_DOUBLE_EQ(profile->questionRate, 0.2);
    EXPECT_DOUBLE_EQ(profile->emojiRate, 0.2);
    // Five formal hits out of twelve leave seven informal ones, too close for either side, so the
    // register is mixed.
    EXPECT_DOUBLE_EQ(profile->leiShare, 5.0 / 12.0);
    EXPECT_EQ(profile->overallRegister, StyleRegister::mixed);
    EXPECT_EQ(profile->language, "it");
    // Anna's name is replaced by the placeholder, so greetings to different people can be counted
    // together. With equal counts the phrases come in text order, not in the order of the mails.
    EXPECT_EQ(profile->topGreetings, (std::vector<PhraseCount>{{"Buongiorno,", 2}, {"Ciao {nome},", 2}}));
    EXPECT_EQ(profile->topClosings,
              (std::vector<PhraseCount>{{"Cordiali saluti", 2}, {"A presto", 1}, {"Ciao", 1}, {"Grazie", 1}}));
    // "Mario" and "Mario Rossi" sign two mails each, so this also fixes how a tie ends.
    EXPECT_EQ(profile->signOffName, "Mario");
    EXPECT_TRUE(profile->commonPhrases.empty());
    EXPECT_TRUE(profile->samples.empty());
    EXPECT_FALSE(profile->aiSummary);

    // The two spellings of Anna's address fold into one contact, and m5 adds none as it has no
    // recipient.
    ASSERT_EQ(profile->contacts.size(), 2u);
    const ContactStyle& anna = profile->contacts[0];
    EXPECT_EQ(anna.address, "anna@x.it");
    EXPECT_EQ(anna.name, "Anna");
    EXPECT_EQ(anna.messageCount, 2u);
    EXPECT_EQ(anna.greeting, "Ciao Anna,");
    EXPECT_EQ(anna.closing, "A presto");
    EXPECT_EQ(anna.register_, StyleRegister::tu);
    // Day 2 comes from m2. The later m6 also went to Anna, but with no text of its own it does not
    // move the date.
    EXPECT_EQ(anna.lastSent, kDay + 48h);
    const ContactStyle& office = profile->contacts[1];
    EXPECT_EQ(office.address, "ufficio@cliente.it");
    EXPECT_EQ(office.closing, "Cordiali saluti");
    EXPECT_EQ(office.register_, StyleRegister::lei);
    EXPECT_EQ(office.lastSent, kDay + 96h);

    // The signature can be given as one optional value or as a map by account. An account missing
    // from the map must act like no signature at all.
    const auto no_signature = analyze_writing_style(messages, std::optional<std::string>());
    const auto empty_map = analyze_writing_style(messages, std::map<std::string, std::string>{});
    ASSERT_TRUE(no_signature && empty_map);
    auto a = *no_signature;
    // The time of analysis differs between the two runs, so it is made equal before the profiles
    // are compared.
    a.analyzedAt = empty_map->analyzedAt;
    EXPECT_EQ(a, *empty_map);
}

TEST(StyleAnalysis, NoProfileWithoutOwnText) {
    EXPECT_FALSE(analyze_writing_style({}, std::optional<std::string>()));
    EXPECT_FALSE(analyze_writing_style({sent("q", std::nullopt, 1, "> citato")}, std::optional<std::string>()));
    std::vector<MailMessage> only_signature;
    // The same two lines in all three mails are learned as a signature, which leaves no text to
    // analyse.
    for (int k = 0; k < 3; ++k) only_signature.push_back(sent("s" + std::to_string(k), std::nullopt, k, "Studio Rossi\nVia Roma 1"));
    EXPECT_FALSE(analyze_writing_style(only_signature, std::optional<std::string>()));
}

TEST(StyleAnalysis, LearnedSignatureLines) {
    std::vector<OwnText> own;
    // The entries of own point into this vector, so it gets its full size before they are added.
    std::vector<MailMessage> messages(11);
    for (std::size_t k = 0; k < messages.size(); ++k) {
        // Three mails of eleven share three lines, but only "Studio Rossi" is learned: "ok" is too
        // short and "Saluti" is a closing phrase.
        own.push_back({&messages[k], "Testo " + std::to_string(k) + (k < 3 ? "\nStudio Rossi\nok\nSaluti" : "")});
    }
    EXPECT_EQ(learn_signature_lines(own), (std::set<std::string>{"Studio Rossi"}));
    // Resizing may move the elements and leave the old pointers dangling, so own is cleared and
    // filled again.
    messages.resize(20);
    own.clear();
    for (std::size_t k = 0; k < messages.size(); ++k) {
        // Six of twenty mails are too few for a signature line; the seventh, added below, is
        // enough.
        own.push_back({&messages[k], "Testo " + std::to_string(k) + (k < 6 ? "\nStudio Rossi" : "")});
    }
    EXPECT_TRUE(learn_signature_lines(own).empty());
    own[6].second += "\nStudio Rossi";
    EXPECT_EQ(learn_signature_lines(own).size(), 1u);
}

TEST(StyleAnalysis, LanguageEmojiAndRanking) {
    // Italian is the answer when no word gives a hint.
    EXPECT_EQ(detect_language("12345 ?!"), "it");
    // One English and one German word are a tie, which goes to English.
    EXPECT_EQ(detect_language("the und"), "en");
    EXPECT_EQ(detect_language("Mit freundlichen Grüßen, danke und die"), "de");
    EXPECT_EQ(detect_language("l'allegato the"), "it");
    // The heart U+2764 counts only with the variation selector U+FE0F that asks for emoji display,
    // while U+2705 counts alone. A digit with the keycap mark does not count.
    EXPECT_TRUE(has_emoji("ok \u2764\uFE0F"));
    EXPECT_FALSE(has_emoji("ok \u2764 1\u20E3"));
    EXPECT_TRUE(has_emoji("\u2705"));
    // Phrases are grouped without regard to case, so "ciao {nome}," brings that greeting to three,
    // shown with its capital. Missing greetings are skipped.
    const std::vector<std::optional<std::string>> greetings{
        "Ciao {nome},", "Buongiorno {nome},", std::nullopt, "ciao {nome},", "Salve,", "Buongiorno {nome},",
        "Ciao {nome},", "Buongiorno {nome},"};
    EXPECT_EQ(top_phrase_counts(greetings, 6),
              (std::vector<PhraseCount>{{"Buongiorno {nome},", 3}, {"Ciao {nome},", 3}, {"Salve,", 1}}));
    EXPECT_EQ(top_phrase_counts(greetings, 1).size(), 1u);
}

TEST(StyleAnalysis, SamplesAndContactLimit) {
    // Exactly 25 words, enough for a sample, while the two words of mail c are not.
    const std::string words25 = "uno due tre quattro cinque sei sette otto nove dieci undici dodici tredici "
                                "quattordici quindici sedici diciassette diciotto diciannove venti ventuno "
                                "ventidue ventitre ventiquattro venticinque";
    std::vector<MailMessage> messages;
    messages.push_back(sent("a", MailAddress{std::nullopt, "a@x.it"}, 1, words25));
    messages.push_back(sent("b", MailAddress{std::nullopt, "A@x.it"}, 2, words25 + " bis"));
    messages.push_back(sent("c", MailAddress{std::nullopt, "c@x.it"}, 3, "troppo corto"));
    messages.push_back(sent("d", MailAddress{std::nullopt, "d@x.it"}, 4, words25 + " " + std::string(700, 'z')));
    const auto profile = analyze_writing_style(messages, std::optional<std::string>());
    ASSERT_TRUE(profile);
    // Samples run from the newest mail to the oldest. Mail d comes first, cut to 600 characters,
    // then b. Mail a went to the same address as b in other case, so only the later of the two is
    // used.
    ASSERT_EQ(profile->samples.size(), 2u);
    EXPECT_EQ(profile->samples[0].size(), 600u);
    EXPECT_EQ(profile->samples[1], words25 + " bis");

    std::vector<MailMessage> many;
    // There are 301 addresses with one mail each, one above the limit. The extra mail gives c000
    // two and so the first place; the others tie and follow by address, which drops c300.
    for (int k = 0; k < 301; ++k) {
        many.push_back(sent(std::to_string(k), MailAddress{std::nullopt, fmt_address(k)}, 1, "Testo " + std::to_string(k)));
    }
    many.push_back(sent("extra", MailAddress{std::nullopt, fmt_address(0)}, 2, "Altro testo"));
    const auto crowded = analyze_writing_style(many, std::optional<std::string>());
    ASSERT_TRUE(crowded);
    ASSERT_EQ(crowded->contacts.size(), 300u);
    EXPECT_EQ(crowded->contacts.front().address, fmt_address(0));
    EXPECT_EQ(crowded->contacts.back().address, fmt_address(299));
}

TEST(StylePrompt, MinimalProfile) {
    // Even an empty profile gives the length line and the two remarks about exclamation marks and
    // emoji; the other lines need data.
    WritingStyleProfile profile;
    EXPECT_EQ(style_prompt_text(profile, std::nullopt),
              "Typical length: about 0 words, sentences of about 0 words.\nRarely uses exclamation marks.\nNever uses emoji.");
}

TEST(StylePrompt, FullProfileAndRecipient) {
    WritingStyleProfile profile;
    profile.aiSummary = "Diretto e cordiale.";
    profile.medianWords = 42;
    // Halves are rounded up, so 12.5 is printed as 13, while 12.49 further down gives 12.
    profile.averageSentenceWords = 12.5;
    profile.topGreetings = {{"Ciao {nome},", 3}};
    profile.topClosings = {{"A presto", 2}};
    // Set but empty, which still prints the sign-off line; only an unset name leaves it out.
    profile.signOffName = "";
    profile.overallRegister = StyleRegister::tu;
    // 0.2 is just high enough to leave out the remark about rare exclamation marks, which 0.19
    // brings back below.
    profile.exclamationRate = 0.2;
    profile.emojiRate = 0.05;
    // Eight phrases are given, but the prompt lists the first six.
    for (int k = 1; k <= 8; ++k) profile.commonPhrases.push_back({"frase " + std::to_string(k), 3});
    profile.contacts = {{"anna@x.it", std::nullopt, 4, "Ciao Anna,", std::nullopt, StyleRegister::lei, kDay},
                        {"bob@x.it", "Bob", 1, std::nullopt, std::nullopt, StyleRegister::unknown, kDay}};
    // The recipient is found despite the spaces and capitals. As this contact has no name, the
    // heading shows the address.
    EXPECT_EQ(style_prompt_text(profile, "  ANNA@x.it "),
              "Style description: Diretto e cordiale.\n"
              "Typical length: about 42 words, sentences of about 13 words.\n"
              "Usual opening greeting: \"Ciao {nome},\" ({nome} = the recipient's first name).\n"
              "Usual closing: \"A presto\".\n"
              "Signs off as: \"\".\n"
              "Usual register: informal (first-name terms, e.g. Italian \"tu\").\n"
              "Recurring phrases: \"frase 1\", \"frase 2\", \"frase 3\", \"frase 4\", \"frase 5\", \"frase 6\".\n"
              "With anna@x.it (4 emails sent):\n"
              "- opens with \"Ciao Anna,\"\n"
              "- register: formal (polite form, e.g. Italian \"Lei\"/\"Voi\")");
    const std::string base = style_prompt_text(profile, std::nullopt);
    EXPECT_EQ(style_prompt_text(profile, "nobody@x.it"), base);
    // Bob has no greeting, closing or known register, so only the heading is added, whereas an
    // unknown recipient adds nothing.
    EXPECT_EQ(style_prompt_text(profile, "bob@x.it"), base + "\nWith Bob (1 emails sent):");

    profile.averageSentenceWords = 12.49;
    // Without the placeholder in the greeting, its explanation is left out too.
    profile.topGreetings = {{"Salve,", 1}};
    profile.exclamationRate = 0.19;
    const std::string text = style_prompt_text(profile, std::nullopt);
    EXPECT_NE(text.find("sentences of about 12 words."), std::string::npos);
    EXPECT_NE(text.find("Usual opening greeting: \"Salve,\".\n"), std::string::npos);
    EXPECT_NE(text.find("Rarely uses exclamation marks."), std::string::npos);
    // A negative average is printed as 0.
    profile.averageSentenceWords = -3;
    EXPECT_NE(style_prompt_text(profile, std::nullopt).find("sentences of about 0 words."), std::string::npos);
}

}  // namespace
}  // namespace quillery
