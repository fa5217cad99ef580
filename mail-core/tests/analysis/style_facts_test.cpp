/*
 * Checks the steps that turn one mail's lines into style facts, and the search for phrases shared
 * by many mails. Known phrases find the greeting and closing, message_style_facts splits the lines
 * into greeting, body, closing and sign-off, and register hits decide between formal and informal.
 * sent_message_facts first removes learned signature lines. common_phrases then works on the body
 * texts of several mails, with limits on how often a phrase must occur.
 */
#include "style/common_phrases.h"
#include "style/known_phrases.h"
#include "style/message_facts.h"
#include "style/register_patterns.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

// The message is static, so it outlives the facts returned here.
MessageStyleFacts facts_of(const std::vector<std::string>& lines) {
    static const MailMessage message;
    return message_style_facts(lines, message);
}

TEST(KnownPhrases, LongestEntryFollowedByANonLetter) {
    // "ciao" is a known greeting too, but the longest entry that fits is returned, in lower case.
    EXPECT_EQ(match_known_phrase("CIAO A TUTTI!", greeting_phrases()), "ciao a tutti");
    EXPECT_EQ(match_known_phrase("Buongiorno a tutti!", greeting_phrases()), "buongiorno a tutti");
    EXPECT_EQ(match_known_phrase("Salve", greeting_phrases()), "salve");
    // The digit after "Hi" is no letter, so the entry may end there; in "Ciaone" a letter follows
    // and nothing matches.
    EXPECT_EQ(match_known_phrase("Hi5 team", greeting_phrases()), "hi");
    EXPECT_EQ(match_known_phrase("Chère Anne", greeting_phrases()), "chère");
    EXPECT_FALSE(match_known_phrase("Ciaone,", greeting_phrases()));
    EXPECT_EQ(match_known_phrase("Mit freundlichen Grüßen", closing_phrases()), "mit freundlichen grüßen");
    EXPECT_EQ(trim_greeting_rest(" , a te! "), "a te");
}

TEST(KnownPhrases, ClosingLineNearTheEnd) {
    // The phrase has 15 characters and the padding 36. The line starts with a known closing but is
    // too long to be one.
    const std::string long_line = "Cordiali saluti" + std::string(36, 'x');  // 51 characters
    EXPECT_FALSE(find_closing_line({long_line}, 4));
    EXPECT_EQ(find_closing_line({"a", "Grazie", "b", "c", "d"}, 4), 1u);
    EXPECT_FALSE(find_closing_line({"Grazie", "b", "c", "d", "e"}, 4));
    EXPECT_FALSE(find_closing_line({}, 4));
}

TEST(MessageFacts, GreetingTemplates) {
    // What follows the greeting word becomes {nome}, and a comma at the very end is kept. "Ciao a
    // te, come stai?" therefore loses its comma with the rest. Greetings to a group are known
    // phrases in themselves and stay unchanged, as does "Hi!", which has nothing to replace.
    const std::pair<std::string, std::string> cases[] = {
        {"Ciao a te,", "Ciao {nome},"},      {"Buongiorno a tutti,", "Buongiorno a tutti,"},
        {"Gentile dottore", "Gentile {nome}"}, {"Ciao a te, come stai?", "Ciao {nome}"},
        {"Hi!", "Hi!"},                      {"CIAO A TUTTI!", "CIAO A TUTTI!"},
    };
    for (const auto& [line, expected] : cases) {
        auto facts = facts_of({line, "Testo."});
        EXPECT_EQ(facts.greeting_line, line);
        EXPECT_EQ(facts.greeting_template, expected) << line;
    }
    // "Buongiorno " has 11 characters, so 59 more make 70, the longest line still taken as a
    // greeting; 71 is too long.
    const std::string seventy = "Buongiorno " + std::string(59, 'x');
    EXPECT_TRUE(facts_of({seventy}).greeting_line);
    EXPECT_FALSE(facts_of({seventy + "x"}).greeting_line);
}

TEST(MessageFacts, ClosingAndSignOff) {
    // The line after the closing is the sign-off, and neither of them stays in the body. Register
    // hits do count the closing: "Le invio" and "Cordiali saluti" make two.
    auto facts = facts_of({"Le invio il file.", "Cordiali saluti,", "Il team vendite"});
    EXPECT_EQ(facts.closing_line, "Cordiali saluti,");
    EXPECT_EQ(facts.sign_off_name, "Il team vendite");
    EXPECT_EQ(facts.body_lines, std::vector<std::string>{"Le invio il file."});
    EXPECT_EQ(facts.formal_hits, 2u);
    EXPECT_EQ(facts.informal_hits, 0u);
    EXPECT_EQ(decide_register(facts.formal_hits, facts.informal_hits), StyleRegister::lei);

    // A digit keeps a line from being a sign-off, and so do five words, while the three of "Il
    // team vendite" are accepted.
    EXPECT_FALSE(facts_of({"Testo", "Cordiali saluti,", "Ufficio 2B"}).sign_off_name);
    EXPECT_FALSE(facts_of({"Testo", "Cordiali saluti,", "Uno due tre quattro cinque"}).sign_off_name);

    // The only line can be the closing. It still counts as a word, although the body is empty.
    facts = facts_of({"Grazie"});
    EXPECT_EQ(facts.closing_line, "Grazie");
    EXPECT_FALSE(facts.greeting_line);
    EXPECT_TRUE(facts.body_lines.empty());
    EXPECT_EQ(facts.words, 1u);

    // "Ciao" can open or close a mail; on a single line the greeting wins.
    facts = facts_of({"Ciao!"});
    EXPECT_EQ(facts.greeting_template, "Ciao!");
    EXPECT_FALSE(facts.closing_line);
    EXPECT_EQ(facts.informal_hits, 1u);
}

TEST(RegisterPatterns, CountsAndDecision) {
    EXPECT_EQ(count_register_hits("Ti scrivo per dirti che puoi venire").informal, 1u);
    const RegisterHits formal = count_register_hits("Gentile Dottore,\nLa ringrazio, resto a disposizione. Vi saluto, Lei e i Suoi");
    EXPECT_EQ(formal.formal, 5u);  // "Suoi" is no match of Su[oaie]
    EXPECT_EQ(count_register_hits("ciao\nCiao, dimmi tu: hai visto il tuo file? Fammi sapere").informal, 6u);
    // Hits need whole words, so "Lei" inside "Leila" does not count.
    EXPECT_EQ(count_register_hits("Leila e Suoni").formal, 0u);
    EXPECT_EQ(count_register_hits("Perché Lei è qui").formal, 1u);

    // A side must lead by enough to win: 3 to 2 decides, 4 to 3 is still mixed. With no hits at
    // all the register is unknown.
    const std::tuple<int, int, StyleRegister> cases[] = {
        {0, 0, StyleRegister::unknown}, {1, 0, StyleRegister::lei}, {0, 1, StyleRegister::tu},
        {3, 2, StyleRegister::lei},     {2, 3, StyleRegister::tu},  {3, 3, StyleRegister::mixed},
        {4, 3, StyleRegister::mixed},
    };
    for (auto [f, i, expected] : cases) {
        EXPECT_EQ(decide_register(static_cast<std::uint64_t>(f), static_cast<std::uint64_t>(i)), expected);
    }
}

TEST(MessageFacts, LearnedSignatureLinesAtTheEnd) {
    static const MailMessage message;
    const std::set<std::string> learned{"Mario Rossi", "Tel 0612345"};
    // Learned lines are removed from the end of the text, so they reach neither the body nor the
    // sign-off.
    auto facts = sent_message_facts({&message, "Testo del messaggio\nMario Rossi\nTel 0612345"}, learned);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->body_lines, std::vector<std::string>{"Testo del messaggio"});
    // Right after a closing a learned line is kept, since it is the name the mail is signed with.
    facts = sent_message_facts({&message, "Testo\nCordiali saluti\nMario Rossi"}, learned);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->sign_off_name, "Mario Rossi");
    // Signature and blank lines alone leave nothing, so there are no facts.
    EXPECT_FALSE(sent_message_facts({&message, "Mario Rossi\n\nTel 0612345"}, learned));

    // A closing phrase or a two-letter line is refused however often it occurs. "Tel" shows that
    // the count may equal the minimum of 3 but not fall below it.
    EXPECT_FALSE(keep_signature_line("Saluti", 10, 3));
    EXPECT_FALSE(keep_signature_line("ok", 10, 3));
    EXPECT_TRUE(keep_signature_line("Tel", 3, 3));
    EXPECT_FALSE(keep_signature_line("Tel", 2, 3));
}

// Sets only the body text; the other facts keep their defaults.
std::vector<MessageStyleFacts> bodies(const std::vector<std::string>& texts) {
    std::vector<MessageStyleFacts> facts;
    for (const auto& text : texts) {
        MessageStyleFacts f;
        f.body_text = text;
        facts.push_back(f);
    }
    return facts;
}

TEST(CommonPhrases, SharedSentenceFoldsIntoOnePhrase) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < 10; ++k) {
        // A different run of "y" in each text leaves the planted sentence as the only wording of
        // several words that repeats.
        texts.push_back("Messaggio " + std::string(k + 1, 'y'));
        if (k < 3) texts.back() += ".\nResto a disposizione per qualsiasi chiarimento.";
    }
    const auto phrases = common_phrases(bodies(texts));
    // The sentence contains many shorter runs of words, also found three times, but they fold into
    // the full six words.
    ASSERT_EQ(phrases.size(), 1u);
    EXPECT_EQ(phrases[0], (PhraseCount{"resto a disposizione per qualsiasi chiarimento", 3}));
    // Two mails are not enough for a phrase to count as common.
    EXPECT_TRUE(common_phrases(bodies({"grazie mille davvero", "grazie mille davvero"})).empty());
}

TEST(CommonPhrases, WindowsStopWordsAndBreaks) {
    EXPECT_TRUE(common_phrases(bodies(std::vector<std::string>(3, "ti ringrazio per la"))).empty());
    EXPECT_EQ(common_phrases(bodies(std::vector<std::string>(3, "grazie mille per tutto"))),
              (std::vector<PhraseCount>{{"grazie mille per tutto", 3}}));
    // A comma inside the phrase is dropped and does not split it. The full stop and the line feed
    // in the next cases do, leaving pieces of two words that are too short.
    EXPECT_EQ(common_phrases(bodies(std::vector<std::string>(3, "ciao, come stai"))),
              (std::vector<PhraseCount>{{"ciao come stai", 3}}));
    EXPECT_TRUE(common_phrases(bodies(std::vector<std::string>(3, "ciao come. stai oggi"))).empty());
    EXPECT_TRUE(common_phrases(bodies(std::vector<std::string>(3, "ci vediamo\nalle nove"))).empty());
    // A number by itself may be part of a phrase, but a word mixing letters and digits, such as
    // "a2b" below, may not.
    EXPECT_FALSE(common_phrases(bodies(std::vector<std::string>(3, "ordine 2024 pronto spedito"))).empty());
    for (const auto& p : common_phrases(bodies(std::vector<std::string>(3, "l'ufficio a2b chiude presto")))) {
        EXPECT_EQ(p.text.find('2'), std::string::npos);
    }
}

TEST(CommonPhrases, ThresholdGrowsWithTheCorpus) {
    auto corpus = [](std::size_t total, std::size_t with_phrase) {
        std::vector<std::string> texts;
        for (std::size_t k = 0; k < total; ++k) {
            // The filler is one word that differs in each text, so it changes the corpus size
            // without adding phrases.
            texts.push_back(k < with_phrase ? "grazie mille davvero" : "x" + std::to_string(k));
        }
        return bodies(texts);
    };
    // Three mails suffice up to 99; at 100 the minimum becomes four.
    EXPECT_EQ(common_phrases(corpus(99, 3)).size(), 1u);
    EXPECT_TRUE(common_phrases(corpus(100, 3)).empty());
    EXPECT_EQ(common_phrases(corpus(100, 4)).size(), 1u);
}

TEST(CommonPhrases, MergingOverlaps) {
    // The shared words "domani mattina" join the two phrases, whichever is given first. A single
    // shared word, as in "uno due" and "due tre quattro", is not enough.
    EXPECT_EQ(merge_overlapping_phrases("ci sentiamo domani mattina", "domani mattina alle nove"),
              "ci sentiamo domani mattina alle nove");
    EXPECT_EQ(merge_overlapping_phrases("domani mattina alle nove", "ci sentiamo domani mattina"),
              "ci sentiamo domani mattina alle nove");
    EXPECT_FALSE(merge_overlapping_phrases("uno due", "due tre quattro"));
    EXPECT_FALSE(merge_overlapping_phrases("uno due tre", "quattro cinque sei"));

    auto repeated = [](std::string text, int times) { return std::vector<std::string>(static_cast<std::size_t>(times), text); };
    // The counts 8 and 7 are close, so the phrases merge, and the result takes the lower count.
    // With 8 and 5 below they stay apart, ordered by count.
    std::vector<std::string> texts = repeated("ci sentiamo domani mattina", 8);
    for (auto& t : repeated("domani mattina alle nove", 7)) texts.push_back(t);
    auto phrases = common_phrases(bodies(texts));
    ASSERT_FALSE(phrases.empty());
    EXPECT_EQ(phrases[0], (PhraseCount{"ci sentiamo domani mattina alle nove", 7}));

    texts = repeated("ci sentiamo domani mattina", 8);
    for (auto& t : repeated("domani mattina alle nove", 5)) texts.push_back(t);
    phrases = common_phrases(bodies(texts));
    ASSERT_GE(phrases.size(), 2u);
    EXPECT_EQ(phrases[0], (PhraseCount{"ci sentiamo domani mattina", 8}));
    EXPECT_EQ(phrases[1], (PhraseCount{"domani mattina alle nove", 5}));
}

TEST(CommonPhrases, AtMostTwelve) {
    std::vector<std::string> texts;
    for (int round = 0; round < 3; ++round) {
        std::string text;
        for (int k = 0; k < 15; ++k) {
            // Letters rather than digits tell the fifteen sentences apart, since words mixing the
            // two form no phrases. All fifteen occur in three texts, and twelve are returned.
            text += "frase" + std::string(static_cast<std::size_t>(k + 1), 'a') + " molto speciale.\n";
        }
        texts.push_back(text);
    }
    EXPECT_EQ(common_phrases(bodies(texts)).size(), 12u);
}

}  // namespace
}  // namespace quillery
