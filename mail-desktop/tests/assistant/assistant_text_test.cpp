// The assistant's text helpers and the pure insertion targets.
#include "composer/assistant_insertion.h"
#include "assistant/assistant_text.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// The result is an exact optional: a key the intent has no card for gives nullopt, not an empty
// string. The same key depends on the intent, so "tone" has a label for a reminder and none for a
// meeting. Keys are case-sensitive, which is why "Items" finds nothing where "items" does.
TEST(AssistantText, DetailLabelsFollowTheIntentsCards) {
    struct Case {
        ComposeIntent intent;
        const char* key;
        std::optional<std::string> label;
    };
    const Case cases[] = {
        {ComposeIntent::Offer, "items", "i prodotti"},
        {ComposeIntent::Offer, "price", "il prezzo"},
        {ComposeIntent::Reminder, "tone", "il tono"},
        {ComposeIntent::Meeting, "tone", std::nullopt},
        {ComposeIntent::Meeting, "slots", "le date"},
        {ComposeIntent::Reply, "answer", "Cosa vuoi rispondere?"},
        {ComposeIntent::Free, "items", std::nullopt},
        {ComposeIntent::Offer, "Items", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(detail_label(c.intent, c.key), c.label);
    }
}

// The "SUBJECT:" marker goes but its text stays as the first line, with the blank line before the
// body kept. Paired asterisks are removed and a leading "- " becomes a bullet.
TEST(AssistantText, DraftTextDropsMarkupAndKeepsTheSubjectApart) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"SUBJECT: Preventivo sito\n\nCiao Giulia,\necco la **proposta**.", "Preventivo sito\n\nCiao Giulia,\necco la proposta."},
        {"Ciao Giulia,\n- *tre* bozze", "Ciao Giulia,\n• tre bozze"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(assistant_draft_text(c.raw), c.shown);
    }
}

// The argument is a fraction of one cycle. The three samples fit 0.7 + 0.3 · sin(2πt): the middle
// at 0, the peak at 0.25 and the trough at 0.75.
TEST(AssistantText, BreathingStaysBetweenFortyPercentAndFull) {
    EXPECT_NEAR(ui::motion::breathing_opacity(0.25), 1.0, 1e-9);
    EXPECT_NEAR(ui::motion::breathing_opacity(0.75), 0.4, 1e-9);
    EXPECT_NEAR(ui::motion::breathing_opacity(0.0), 0.7, 1e-9);
}

TEST(AssistantInsertionTarget, APassageIsFoundWhereItNowStands) {
    struct Case {
        const char* name;
        std::string body;
        SelectedPassage passage;
        std::size_t caret;
        ByteRange target;
    };
    // Offsets are bytes. "Salve! " adds seven, so 6 to 14 becomes 13 to 21. With two matches and
    // an old range past the 19-byte body, nothing decides between them and the caret is used, cut
    // to the body's length when it lies beyond. Byte 5 of "città" is the second half of "à", so
    // that range is refused although its byte matches.
    const Case cases[] = {
        {"unchanged", "Ciao, a domani.", {"a domani", 6, 14}, 0, {6, 14}},
        {"moved by an edit before it", "Salve! Ciao, a domani.", {"a domani", 6, 14}, 0, {13, 21}},
        {"vanished", "Ciao, ci vediamo.", {"a domani", 6, 14}, 4, {4, 4}},
        {"twice in the body", "a domani e a domani", {"a domani", 20, 28}, 9, {9, 9}},
        {"caret past the end", "Ciao", {"x", 0, 1}, 40, {4, 4}},
        {"range inside a character", "città città", {"\xa0", 5, 6}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(passage_target(c.body, c.passage, c.caret), c.target);
    }
}

TEST(AssistantInsertionTarget, AnAnswerKeepsItsQuoteAndSignature) {
    struct Case {
        const char* name;
        std::string body;
        bool answer;
        ByteRange target;
    };
    // A new mail is taken whole, quote included: 4 + 2 + 8 bytes make 14. In an answer the range
    // ends before the first quote, signature or reply header, without the line breaks in between,
    // and is empty when the quote comes first.
    const Case cases[] = {
        {"new mail", "Ciao\n\n> citato", false, {0, 14}},
        {"plain answer", "Ciao Luca", true, {0, 9}},
        {"quoted lines", "Ciao Luca\n\n> Mi mandi il preventivo?", true, {0, 9}},
        {"signature", "Ciao\n--\nMarco", true, {0, 4}},
        {"reply header", "Grazie!\nIl giorno 3 marzo Luca ha scritto:\n> ok", true, {0, 7}},
        {"only a quote", "> citato", true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written_part(c.body, c.answer), c.target);
    }
}

}  // namespace
}  // namespace quillery::test
