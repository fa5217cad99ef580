// Putting the last draft into the composer: a written email over the whole
// body or only over what stands above an answer's quote, a rewritten passage
// that stayed, moved or vanished, and follow-ups on the inserted text.
#include "assistant_fixture.h"

#include "composer/assistant_insertion.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Checks what reaches the composer when a draft is inserted. A test sets the body, and for a
// rewrite selects a passage, before the panel opens; then a scripted answer becomes the draft and
// insert_assistant_draft puts it in place. The result is read from the body, the subject and the
// selection, which covers the inserted text afterwards.
bool has_part(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string selected(const Composer& composer) {
    const ByteRange range = composer.body->selected_range;
    return composer.body->text().substr(range.start, range.length());
}

// The new text takes the place of everything above the first quoted line; the quote and what
// follows it stay, including a signature below. The draft's subject is used only where the subject
// is empty, so a typed one and a reply's "Re: Preventivo" both remain.
TEST(AssistantInsertion, AWrittenEmailReplacesOnlyWhatTheUserWrote) {
    struct Case {
        const char* name;
        bool reply;
        const char* body;
        const char* typed_subject;
        const char* expected_body;
        const char* expected_subject;
    };
    const Case cases[] = {
        {"new mail", false, "vecchio testo", "", "Ciao Paolo, arrivo tardi.", "Ritardo"},
        {"typed subject stays", false, "", "Il mio oggetto", "Ciao Paolo, arrivo tardi.", "Il mio oggetto"},
        {"reply with a quote in the body", true, "Bozza mia\n\n> Mi mandi il preventivo?\n--\nLuca",
         "", "Ciao Paolo, arrivo tardi.\n\n> Mi mandi il preventivo?\n--\nLuca", "Re: Preventivo"},
        {"reply whose body is only a quote", true, "> citato", "", "Ciao Paolo, arrivo tardi.\n\n> citato", "Re: Preventivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantShell s;
        Composer& composer = c.reply ? s.open_reply() : s.open();
        composer.body->set_input_text(c.body);
        if (*c.typed_subject) composer.subject->set_input_text(c.typed_subject);
        // Copied before inserting, to compare with the composer's values afterwards.
        const std::string quoted = composer.quoted;
        const bool signature = composer.include_signature;
        s.engine.then({answer("SUBJECT: Ritardo\n\nCiao **Paolo**, arrivo tardi.")});
        s.assistant();
        s.type("Scrivi a Paolo che arrivo tardi");
        insert_assistant_draft(composer);
        EXPECT_EQ(s.body(), c.expected_body);
        EXPECT_EQ(composer.subject->text(), c.expected_subject);
        EXPECT_EQ(selected(composer), "Ciao Paolo, arrivo tardi.");
        EXPECT_EQ(composer.quoted, quoted) << "the quotation outside the body is untouched";
        EXPECT_EQ(composer.include_signature, signature);
        ASSERT_TRUE(composer.body->marks);
        // In "Ciao Paolo" the name covers bytes 5 to 9, so byte 6 lies inside the part that was
        // between stars in the draft.
        EXPECT_TRUE(composer.body->marks->format_at(6).bold) << "bold from the draft's markup";
        EXPECT_EQ(composer.assistant->messages.back().text,
                  "Fatto: è nel messaggio. Puoi modificarla lì o chiedermi altri cambiamenti.");
        EXPECT_TRUE(composer.body->focus_handle.is_focused(s.window->window()));
    }
}

// The passage is looked for at the moment of inserting, so edits made after the draft was written
// do not misplace it. If it can no longer be found, the text goes in at the caret.
TEST(AssistantInsertion, ARewriteGoesWhereThePassageNowStands) {
    struct Case {
        const char* name;
        const char* edit_before;  // typed at the body's start after opening
        bool remove_passage;
        const char* expected;
    };
    const Case cases[] = {
        {"unchanged body", "", false, "Ciao Luca, a presto. Marco"},
        {"passage moved", "Salve! ", false, "Salve! Ciao Luca, a presto. Marco"},
        {"passage gone: at the caret", "", true, "Ciao Luca, a presto. Marco"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantShell s;
        Composer& composer = s.open();
        composer.body->set_input_text("Ciao Luca, ci vediamo domani. Marco");
        // "Ciao Luca, " takes 11 bytes and the passage 17, hence 11 to 28.
        composer.body->select_range(11, 28);  // "ci vediamo domani"
        // The spaces around the answer are dropped; kept, they would double the space already
        // before the passage.
        s.engine.then({answer("  a presto  ")});
        AssistantState& state = s.assistant();
        ASSERT_EQ(state.selection->text, "ci vediamo domani");
        s.type("Più breve");
        if (*c.edit_before) {
            composer.body->move_to(0);
            // Seven bytes typed at the start move the passage from 11 to 18, so its old range
            // would now cut into other text.
            composer.body->replace_text(std::nullopt, c.edit_before);
        }
        if (c.remove_passage) {
            composer.body->set_input_text("Ciao Luca, . Marco");
            // Puts the caret between the space and the full stop, where the passage used to be.
            composer.body->move_to(11);
        }
        insert_assistant_draft(composer);
        EXPECT_EQ(s.body(), c.expected);
        EXPECT_EQ(selected(composer), "a presto");
        ASSERT_TRUE(state.selection);
        EXPECT_EQ(state.selection->text, "a presto") << "the inserted text is the passage from now on";
    }
}

// After an insertion the inserted text is the passage to rewrite, so the follow-up's prompt holds
// "a presto" and no longer the original words. The draft "A presto!" is not inserted; the
// regenerated one replaces "a presto" directly.
TEST(AssistantInsertion, AFollowUpAfterInsertingRewritesTheInsertedText) {
    AssistantShell s;
    Composer& composer = s.open();
    composer.body->set_input_text("Ciao Luca, ci vediamo domani. Marco");
    composer.body->select_range(11, 28);
    s.engine.then({answer("a presto")});
    AssistantState& state = s.assistant();
    s.type("Più breve");
    insert_assistant_draft(composer);
    s.engine.then({answer("A presto!")});
    s.type("con un punto esclamativo");
    ASSERT_EQ(s.engine.requests.size(), 2U);
    EXPECT_PRED2(contains, s.engine.requests[1].prompt, "a presto");
    EXPECT_FALSE(has_part(s.engine.requests[1].prompt, "ci vediamo domani"));
    s.engine.then({answer("A presto, Luca!")});
    regenerate(composer);
    EXPECT_EQ(s.engine.requests[2].prompt, s.engine.requests[1].prompt);
    insert_assistant_draft(composer);
    // The full stop after the passage was outside the selection and survives, which gives "!."
    // here.
    EXPECT_EQ(s.body(), "Ciao Luca, A presto, Luca!. Marco");
    EXPECT_EQ(state.selection->text, "A presto, Luca!");
}

// Three spaces leave nothing once trimmed. The body is then kept as it is, and no message claims
// that something was inserted.
TEST(AssistantInsertion, NothingBlankIsInserted) {
    AssistantShell s;
    Composer& composer = s.open();
    composer.body->set_input_text("resta");
    s.engine.then({answer("   ")});
    AssistantState& state = s.assistant();
    s.type("Scrivi qualcosa");
    // Counted after the blank answer has arrived, so only a message added by inserting could
    // change it.
    const std::size_t before = state.messages.size();
    insert_assistant_draft(composer);
    EXPECT_EQ(s.body(), "resta");
    EXPECT_EQ(state.messages.size(), before);
}

}  // namespace
}  // namespace quillery::test
