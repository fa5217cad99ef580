// The assistant panel in the composer window, found by element id: the rows
// each phase offers, the drafts and their actions, the send button, the
// download card, and pictures in the light and dark themes.
#include "assistant_fixture.h"

#include "assistant/assistant_panel.h"
#include "qui/clipboard.h"
#include "qui/text.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Checks what the panel shows and what its buttons do, through the ids of the drawn elements. A
// test brings the conversation into a phase with typed text, clicks or scripted answers, redraws,
// and then looks for ids or clicks them. Ids exist only for what was drawn last, so a change of
// state needs a new draw before the next lookup. Some tests also save pictures, which are not
// compared with anything here.
const std::vector<std::string> kIntentIds{"assistant-brief-Offer", "assistant-brief-Reminder", "assistant-brief-Meeting",
                                          "assistant-brief-Reply"};

// Draws first, then counts how many of the ids are present. The result says how many, not which,
// so callers choose the list to suit.
std::size_t shown(AssistantShell& s, const std::vector<std::string>& ids) {
    s.window->draw();
    return static_cast<std::size_t>(std::ranges::count_if(ids, [&](const std::string& id) { return s.window->find(id) != nullptr; }));
}

// Built from the program's own list of choices, so a new choice is looked for as well and changes
// the expected count of 5.
std::vector<std::string> rewrite_ids() {
    std::vector<std::string> ids;
    for (const RewriteChoice& choice : kRewriteChoices) ids.push_back("assistant-rewrite-" + std::string(choice.suffix));
    return ids;
}

// Gives an empty string both when the id is missing and when the element is not a text.
QString text_of(AssistantShell& s, const std::string& id) {
    auto* text = dynamic_cast<qui::Text*>(s.window->find(id));
    return text ? text->content() : QString();
}

// A reply offers all four kinds of email, a new mail three of them. A selection replaces these
// rows with the rewrites, since the passage is then what the user wants to change.
TEST(AssistantPanel, TheGreetingOffersIntentsOrRewrites) {
    struct Case {
        const char* name;
        bool reply;
        bool select;
        std::size_t intents;
        std::size_t rewrites;
    };
    const Case cases[] = {
        {"new mail", false, false, 3, 0},
        {"reply", true, false, 4, 0},
        {"selection", false, true, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantShell s;
        Composer& composer = c.reply ? s.open_reply() : s.open();
        EXPECT_EQ(s.window->find("composer-assistant"), nullptr) << "no panel while closed";
        if (c.select) {
            composer.body->set_input_text("Ci vediamo domani");
            composer.body->select_range(0, 10);
        }
        s.assistant();
        EXPECT_NE(s.window->find("composer-assistant"), nullptr);
        EXPECT_EQ(shown(s, kIntentIds), c.intents);
        EXPECT_EQ(shown(s, rewrite_ids()), c.rewrites);
    }
}

// The row shows a short Italian label as the user's message but sends a longer English instruction
// with the selected passage. Once the message is there, the greeting's rows disappear.
TEST(AssistantPanel, ARewriteRowSendsItsInstructionAndTheRowsGo) {
    AssistantShell s;
    Composer& composer = s.open();
    composer.body->set_input_text("Ci vediamo domani");
    // Ten bytes select "Ci vediamo" and leave out "domani".
    composer.body->select_range(0, 10);
    s.assistant();
    s.window->draw();
    s.window->click("assistant-rewrite-Shorter");
    ASSERT_EQ(s.engine.requests.size(), 1U);
    EXPECT_NE(s.engine.requests[0].prompt.find("Make it noticeably shorter, keeping every fact."), std::string::npos);
    EXPECT_NE(s.engine.requests[0].prompt.find("Ci vediamo"), std::string::npos);
    EXPECT_EQ(composer.assistant->messages[1].text, "Più breve");
    EXPECT_EQ(shown(s, rewrite_ids()), 0U);
}

// Quick choices come in two kinds: one is added to the text in the input and waits for the user,
// the other is sent at once as the answer. An optional question can also be skipped, while the
// required first one can only be cut short.
TEST(AssistantPanel, QuestionsOfferTheirChoices) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    s.window->draw();
    s.window->click("assistant-brief-Offer");
    EXPECT_EQ(state.current_question->key, "items");
    EXPECT_EQ(shown(s, {"assistant-skip", "assistant-now", "assistant-quick-0"}), 1U) << "required: only write now";
    EXPECT_EQ(state.input->placeholder, "Rispondi…");
    s.type("Tre siti");
    EXPECT_EQ(shown(s, {"assistant-quick-0", "assistant-quick-1", "assistant-quick-2", "assistant-skip", "assistant-now"}), 3U);
    // The trailing space matters: the choice is joined to the typed amount, giving "1200 IVA
    // esclusa".
    state.input->set_input_text("1200 ");
    s.window->click("assistant-quick-0");
    EXPECT_EQ(state.input->text(), "1200 IVA esclusa") << "an appended choice sends nothing";
    EXPECT_EQ(state.current_question->key, "price");
    EXPECT_TRUE(state.input->focus_handle.is_focused(s.window->window()));
    s.type("1200 IVA esclusa");
    EXPECT_EQ(shown(s, {"assistant-quick-0", "assistant-quick-2", "assistant-skip", "assistant-now"}), 4U);
    // For validity the third choice answers directly, so the next question comes without typing or
    // sending.
    s.window->click("assistant-quick-2");
    EXPECT_EQ(state.answers.back().value, "30 giorni") << "a plain choice is the answer";
    EXPECT_EQ(state.current_question->key, "delivery");
}

// Follows a draft from the writing row to its actions, then adds two more drafts, one by the
// regenerate button and one by a follow-up.
TEST(AssistantPanel, DraftsAreNumberedAndOnlyTheLastHasActions) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    s.type("Scrivi a Paolo");
    EXPECT_EQ(shown(s, {"assistant-reading", "assistant-insert"}), 1U) << "writing: no actions yet";
    EXPECT_EQ(text_of(s, "assistant-reading"), "Sto scrivendo…");
    s.engine.open.back().send(answer("SUBJECT: Ritardo\n\nCiao **Paolo**"));
    EXPECT_EQ(shown(s, {"assistant-insert", "assistant-again", "assistant-copy"}), 3U);
    EXPECT_EQ(state.input->placeholder, "Chiedi una modifica… Es. «più breve»");
    // Queued before the click, because the click starts the job that uses it.
    s.engine.then({answer("Seconda")});
    s.window->click("assistant-again");
    s.engine.then({answer("Terza")});
    s.type("più corta");
    s.window->draw();
    ASSERT_EQ(std::ranges::count(state.messages, AssistantRole::Draft, &AssistantMessage::role), 3);
    EXPECT_EQ(shown(s, {"assistant-insert"}), 1U);
    s.window->click("assistant-copy");
    // An empty clipboard gives an empty item, so the comparison fails instead of reading a missing
    // value.
    EXPECT_EQ(qui::read_clipboard().value_or(qui::ClipboardItem{}).text, "Terza");
    s.save("assistant-drafts-light");
}

// Tries the button in three states: with an empty input, with text, and with text while the first
// job is still open. Only the second click sends.
TEST(AssistantPanel, TheSendButtonActsOnlyWhenSendingIsPossible) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    s.window->draw();
    s.window->click("assistant-send");
    EXPECT_EQ(state.messages.size(), 1U);
    state.input->set_input_text("Scrivi a Paolo");
    // Redrawn so that the click meets a button drawn for the new text.
    s.window->draw();
    s.window->click("assistant-send");
    EXPECT_EQ(state.messages.at(1).text, "Scrivi a Paolo");
    state.input->set_input_text("ancora");
    s.window->draw();
    s.window->click("assistant-send");
    EXPECT_EQ(state.input->text(), "ancora") << "refused while writing";
}

// Without the model the kinds of email make way for a download card, whose click opens the setup
// sheet. It runs once per theme to save both pictures.
TEST(AssistantPanel, WithoutTheModelTheDownloadCardOpensTheSetupSheet) {
    for (bool dark : {false, true}) {
        AssistantShell s(false);
        s.open({}, dark);
        s.assistant();
        s.window->draw();
        EXPECT_EQ(shown(s, kIntentIds), 0U);
        ASSERT_NE(s.window->find("assistant-download"), nullptr);
        s.save(dark ? "assistant-download-dark" : "assistant-download-light");
        s.window->click("assistant-download");
        // Stops here if no sheet opened, because the next line reads its kind.
        ASSERT_TRUE(s.shell.app->sheet);
        EXPECT_EQ(s.shell.app->sheet->kind, SheetKind::Kind::AiSetup);
    }
}

TEST(AssistantPanel, PicturesOfAQuestionAndAStreamingDraft) {
    for (bool dark : {false, true}) {
        AssistantShell s;
        s.open_reply();
        s.composer->body->set_input_text("");
        // open_reply() installs the light theme, so the wanted theme has to be set after it and
        // before the pictures are drawn.
        install_theme(build_theme(dark, 0));
        s.assistant();
        choose_assistant_chip(*s.composer, "#offer");
        s.save(dark ? "assistant-question-dark" : "assistant-question-light");
        // Works with no question answered yet: it ends the questions and starts the writing job.
        write_now(*s.composer);
        // Only a token is sent and no finish, so the picture shows a draft still being written.
        s.engine.open.back().send(ai_event::Token{"Ciao Luca,\n\necco la proposta per il nuovo sito."});
        s.save(dark ? "assistant-streaming-dark" : "assistant-streaming-light");
        EXPECT_NE(s.window->find("composer-assistant"), nullptr);
    }
}

}  // namespace
}  // namespace quillery::test
