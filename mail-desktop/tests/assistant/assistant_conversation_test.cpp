// The conversation on a scripted engine: what a typed request or a chip
// starts, the details read out of a request, the questions, the writing job's
// events, and the panel opening and closing.
#include "assistant_fixture.h"

#include "assistant/assistant_text.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Drives the assistant's conversation from a typed text or a chip to its messages, without a real
// model. The tests open a composer, let the shell put the scripted engine behind the panel, then
// compare the panel's state with the requests the engine recorded. An answer queued with then() is
// used up by the next job, so it has to be queued before the text that starts that job; with
// nothing queued the job stays open and the test sends its events by hand. Expectations follow a
// send directly, with no waiting in between.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Needs at least one message, which the greeting provides once the panel is open. The reference
// points into the message list, so use it before anything else is added.
const std::string& last_text(const AssistantState& state) { return state.messages.back().text; }

// The single job counted here is either the writing job, left open so the panel is busy, or the
// extraction job, already answered so the panel moves on to a question. With "items: 3 siti web"
// and "price: 1200 euro" found, those two questions are passed over and validity is asked.
TEST(AssistantConversation, ATypedRequestFindsItsIntentCardsAndJob) {
    struct Case {
        const char* name;
        bool reply;
        bool select;
        const char* typed;
        std::optional<std::string> extraction;  // the extraction job's answer
        ComposeIntent intent;
        std::size_t jobs;
        const char* prompt_part;  // in the last request sent
        bool busy;
        const char* last_message;
        const char* question;  // the card now asked, "" for none
    };
    const Case cases[] = {
        {"free request", false, false, "Scrivi a Paolo che arrivo tardi", std::nullopt, ComposeIntent::Free, 1,
         "Scrivi a Paolo che arrivo tardi", true, "", ""},
        {"reply without intent words", true, false, "Digli che accetto", std::nullopt, ComposeIntent::Reply, 1,
         "- answer: Digli che accetto", true, "", ""},
        {"offer with products and price", false, false, "Preventivo per 3 siti web a 1200 euro",
         "items: 3 siti web\nprice: 1200 euro", ComposeIntent::Offer, 1, "Preventivo per 3 siti web", false,
         "Per quanto tempo vale l'offerta?", "validity"},
        {"offer where nothing is found", false, false, "Mi serve un preventivo", "", ComposeIntent::Offer, 1,
         "Mi serve un preventivo", false, "Cosa offri? Prodotti o servizi e quantità", "items"},
        {"meeting", false, false, "Fissiamo una riunione", "purpose: revisione del progetto", ComposeIntent::Meeting, 1,
         "Fissiamo una riunione", false, "Quali date e orari proponi?", "slots"},
        {"selection rewrites", false, true, "Più breve, per favore", std::nullopt, ComposeIntent::Free, 1,
         "Ciao Luca, ci vediamo domani alle dieci.", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantShell s;
        if (c.reply) {
            s.open_reply();
        } else {
            s.open();
        }
        // The selection is made before s.assistant() opens the panel, because opening is when the
        // panel takes up the selected passage.
        if (c.select) {
            s.composer->body->set_input_text("Ciao Luca, ci vediamo domani alle dieci.");
            s.composer->body->select_range(0, s.body().size());
        }
        // An empty string is still an answer: it queues a finished job that found nothing. Only
        // nullopt queues nothing, which leaves the job open and explains the busy cases.
        if (c.extraction) s.engine.then({answer(*c.extraction)});
        AssistantState& state = s.assistant();
        s.type(c.typed);
        EXPECT_EQ(state.intent, c.intent);
        // Stops the test on a wrong count, since the next line reads the last request and would
        // have none to read if nothing was sent.
        ASSERT_EQ(s.engine.requests.size(), c.jobs);
        EXPECT_PRED2(contains, s.engine.requests.back().prompt, c.prompt_part);
        EXPECT_EQ(state.busy, c.busy);
        EXPECT_FALSE(state.status);
        EXPECT_EQ(last_text(state), c.last_message);
        EXPECT_EQ(state.current_question ? std::string(state.current_question->key) : "", c.question);
    }
}

// "app" means the interface's language, for new mail and replies alike; the
// empty choice follows the answered email.
TEST(AssistantConversation, TheWritingLanguageFollowsTheChoiceAndTheInterface) {
    struct Case {
        const char* interface;
        const char* choice;
        bool reply;
        const char* rule;
    };
    // With the empty choice a new mail has no email to follow, so the German interface decides; a
    // reply under the same settings follows the answered email instead.
    const Case cases[] = {
        {"it", "app", false, "Always write in Italian."},
        {"it", "app", true, "Always write in Italian."},
        {"de", "app", false, "Always write in German."},
        {"de", "app", true, "Always write in German."},
        {"de", "", false, "Always write in German."},
        {"de", "", true, "Always write in the same language as the email being answered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interface) + " '" + c.choice + "'" + (c.reply ? " reply" : ""));
        AssistantShell s;
        // Language and preference are set before the composer opens and the request is typed, so
        // the one request sent is built under both.
        s.shell.app->shell.set_language(c.interface);
        s.shell.app->preferences.ai_language = c.choice;
        if (c.reply) {
            s.open_reply();
        } else {
            s.open();
        }
        s.type(c.reply ? "Digli che accetto" : "Scrivi a Paolo che arrivo tardi");
        ASSERT_EQ(s.engine.requests.size(), 1u);
        // The language rule travels in the system text, apart from the prompt that carries the
        // user's words.
        EXPECT_PRED2(contains, s.engine.requests[0].system, c.rule);
        // Other tests compare Italian panel texts, so Italian is put back at the end of the case.
        s.shell.app->shell.set_language("it");
    }
}

// Nothing is queued, so the extraction job stays open and the state in between can be seen: a
// status line is shown while busy is still false. An empty result and a failed job both end in the
// short acknowledgement, and the conversation goes on.
TEST(AssistantConversation, ExtractionAcknowledgesWhatItFound) {
    struct Case {
        std::optional<std::string> extraction;  // none: the job fails
        const char* acknowledgement;
    };
    const Case cases[] = {
        {"items: 3 siti web\nprice: 1200 euro", "Ok: Offerta commerciale. Ho già i prodotti, il prezzo."},
        {"", "Ok: Offerta commerciale."},
        {std::nullopt, "Ok: Offerta commerciale."},
    };
    for (const Case& c : cases) {
        AssistantShell s;
        s.open();
        AssistantState& state = s.assistant();
        s.type("Preventivo per il nuovo sito");
        ASSERT_EQ(state.status, "Leggo la richiesta…");
        EXPECT_FALSE(state.busy);
        // Builds the job's last event by hand: a text the extraction can read, or the error branch
        // of the same Finished event.
        ai_event::Finished finished = c.extraction ? answer(*c.extraction) : ai_event::Finished{std::unexpected("guasto")};
        s.engine.open.back().send(std::move(finished));
        EXPECT_FALSE(state.status);
        EXPECT_FALSE(state.error) << "a failed extraction is not shown";
        // The next question is added after the acknowledgement, so the acknowledgement is the
        // second message from the end.
        EXPECT_EQ(state.messages[state.messages.size() - 2].text, c.acknowledgement);
    }
}

// Walks the offer's questions in their order: items, price, validity, delivery. Answers are
// gathered in the panel, and no request goes out until write_now ends the questions, even with
// delivery still unanswered.
TEST(AssistantConversation, QuestionsAreAnsweredSkippedOrCutShort) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    // A value starting with # names a kind of email. The message shown for it is the readable
    // label, and since there is no typed text to extract details from, no job is started.
    choose_assistant_chip(*s.composer, "#offer");
    EXPECT_EQ(state.messages[1].text, "Offerta commerciale");
    EXPECT_EQ(state.current_question->key, "items");
    EXPECT_TRUE(s.engine.requests.empty());
    s.type("Tre siti web");
    EXPECT_EQ(state.current_question->key, "price");
    s.type("1200 euro");
    EXPECT_EQ(state.current_question->key, "validity");
    skip_question(*s.composer);
    EXPECT_EQ(state.current_question->key, "delivery");
    write_now(*s.composer);
    EXPECT_FALSE(state.current_question);
    ASSERT_EQ(s.engine.requests.size(), 1U);
    const std::string& prompt = s.engine.requests[0].prompt;
    // Answers reach the prompt as "- key: value" lines in the order asked. The skipped validity
    // leaves no line at all, not an empty one.
    EXPECT_PRED2(contains, prompt, "- items: Tre siti web\n- price: 1200 euro\n");
    EXPECT_FALSE(contains(prompt, "- validity:"));
    EXPECT_TRUE(state.busy);
}

// Follows one job through loading, a partial text and the final text. Two texts are kept apart:
// the stream shows a cleaned version, while the message stays empty until the end and then holds
// the raw answer with its subject line and bold marks.
TEST(AssistantConversation, AWritingJobStreamsThenKeepsTheRawDraft) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    s.type("Scrivi a Paolo che arrivo tardi");
    ASSERT_EQ(s.engine.open.size(), 1U);
    // A reference into the engine's list of open jobs; a further job could move the list's
    // storage. It stays valid here because the text typed below is refused and opens no job.
    Sender<AiEvent>& job = s.engine.open[0];
    job.send(ai_event::Loaded{});
    // The token stops inside a bold mark that is not closed yet. The stream already hides the two
    // stars and the SUBJECT: label, so half-received markup does not show.
    job.send(ai_event::Token{"SUBJECT: Ritardo\n\nCiao **Pa"});
    EXPECT_EQ(state.stream.text, "Ritardo\n\nCiao Pa");
    EXPECT_EQ(last_text(state), "") << "the draft stays empty while it streams";
    s.type("non va");
    EXPECT_EQ(s.engine.requests.size(), 1U) << "sending while writing is refused";
    EXPECT_EQ(state.input->text(), "non va");
    // The finished event carries the whole text, not the rest of it, and replaces what was
    // streamed so far.
    job.send(answer("SUBJECT: Ritardo\n\nCiao **Paolo**, arrivo tardi."));
    EXPECT_FALSE(state.busy);
    EXPECT_EQ(last_text(state), "SUBJECT: Ritardo\n\nCiao **Paolo**, arrivo tardi.");
    EXPECT_EQ(state.stream.text, "Ritardo\n\nCiao Paolo, arrivo tardi.");
}

// Covers two kinds of failure: a job that starts and then ends in an error, and a job the engine
// refuses to start. Both leave busy false and the user's message in place, so another text can be
// sent straight away.
TEST(AssistantConversation, AFailedOrRefusedJobLeavesThePanelUsable) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    s.engine.then({ai_event::Loaded{}, ai_event::Finished{std::unexpected("Il modello locale è già impegnato")}});
    s.type("Scrivi a Paolo");
    EXPECT_EQ(state.error, "Il modello locale è già impegnato");
    EXPECT_FALSE(state.busy);
    EXPECT_EQ(state.messages.back().role, AssistantRole::User) << "the empty draft is removed, the user's text stays";

    // The refusal holds for later jobs too until it is reset below.
    s.engine.refusal = "Modello locale non disponibile.";
    s.type("Riprova");
    EXPECT_EQ(state.error, "Modello locale non disponibile.");
    EXPECT_FALSE(state.busy) << "a job that cannot start never marks the panel busy";
    EXPECT_EQ(last_text(state), "Riprova");
    s.engine.refusal.reset();
    // No answer is queued for this text, so its job stays open and busy turns true.
    s.type("Ancora");
    EXPECT_FALSE(state.error) << "the next text clears the error";
    EXPECT_TRUE(state.busy);
}

// A follow-up sends the last draft together with the new wish. Regenerating sends that same
// request again, so it revises "Prima versione" once more and not "Seconda versione", which the
// first attempt produced.
TEST(AssistantConversation, FollowUpsReviseTheLastDraftAndRegenerateRepeats) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    regenerate(*s.composer);
    EXPECT_TRUE(s.engine.requests.empty()) << "nothing to regenerate before a request";
    s.engine.then({answer("Prima versione")});
    s.type("Scrivi a Paolo");
    s.engine.then({answer("Seconda versione")});
    s.type("più breve");
    ASSERT_EQ(s.engine.requests.size(), 2U);
    EXPECT_PRED2(contains, s.engine.requests[1].prompt, "Prima versione");
    EXPECT_PRED2(contains, s.engine.requests[1].prompt, "più breve");
    s.engine.then({answer("Terza versione")});
    regenerate(*s.composer);
    ASSERT_EQ(s.engine.requests.size(), 3U);
    EXPECT_EQ(s.engine.requests[2].prompt, s.engine.requests[1].prompt) << "the same revision of the same draft";
    // A regenerated draft is added to the conversation and the earlier one stays, which gives
    // three drafts for three jobs.
    EXPECT_EQ(std::ranges::count(state.messages, AssistantRole::Draft, &AssistantMessage::role), 3);
}

TEST(AssistantConversation, ANewerJobOrClosingDropsTheOlderJobsEvents) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    s.type("Scrivi a Paolo");
    // Calls start_writing directly because typed text would be refused while the first job is
    // running. This is how a second job comes to replace one that is still open.
    start_writing(*s.composer, assistant_request::Compose{"Di nuovo", ""});
    ASSERT_EQ(s.engine.open.size(), 2U);
    s.engine.open[0].send(ai_event::Token{"vecchio"});
    EXPECT_EQ(state.answer_text, "") << "events of a replaced job are dropped";
    s.engine.open[1].send(ai_event::Token{"nuovo"});
    EXPECT_EQ(state.answer_text, "nuovo");
    // Keeps its own copy of the flag, because the panel's state is gone once the panel closes. For
    // the same reason state is not used after toggle_assistant.
    const CancelFlag running = state.cancel_flag;
    Composer& composer = *s.composer;
    const double wide = s.window->window().size().width();
    toggle_assistant(composer);
    EXPECT_FALSE(composer.assistant);
    EXPECT_TRUE(is_set(running)) << "closing stops the running job";
    // Closing gives back the 360 of width that opening added.
    EXPECT_EQ(s.window->window().size().width(), wide - 360);
    EXPECT_TRUE(composer.body->focus_handle.is_focused(s.window->window()));
    // A late answer to a closed panel must have no effect; in particular it must not bring the
    // panel back.
    s.engine.open[1].send(answer("tardi"));
    EXPECT_FALSE(composer.assistant);
}

TEST(AssistantConversation, OpeningGreetsByModeAndWidensTheWindow) {
    struct Case {
        const char* name;
        const char* message;  // answered, "" for a new mail
        bool select;
        const char* greeting;
        ComposeIntent intent;
    };
    const Case cases[] = {
        {"new mail", "", false, "Ciao! Cosa vuoi scrivere? Dimmelo con parole tue o scegli un tipo di email.", ComposeIntent::Free},
        {"reply", "m7", false, "Ho letto l'email di Luca Bianchi. Cosa vuoi rispondere?", ComposeIntent::Reply},
        {"reply to a sender without name", "m8", false, "Ho letto l'email di anna.verdi. Cosa vuoi rispondere?", ComposeIntent::Reply},
        {"selection in a reply", "m7", true, "Come vuoi cambiare il testo selezionato?", ComposeIntent::Reply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistantShell s;
        if (*c.message) {
            s.open_reply(c.message);
        } else {
            s.open();
        }
        if (c.select) {
            s.composer->body->set_input_text("Va bene");
            s.composer->body->select_range(0, 2);
        }
        // Measured before s.assistant() opens the panel, so that the difference of 360 is the
        // panel's own.
        const double width = s.window->window().size().width();
        AssistantState& state = s.assistant();
        EXPECT_EQ(s.window->window().size().width(), width + 360);
        ASSERT_EQ(state.messages.size(), 1U);
        EXPECT_EQ(state.messages[0].text, c.greeting);
        EXPECT_EQ(state.intent, c.intent);
        EXPECT_EQ(state.selection.has_value(), c.select);
        EXPECT_FALSE(state.model_unavailable);
        EXPECT_TRUE(state.input->focus_handle.is_focused(s.window->window()));
    }
}

// The input accepts several lines, but a line break at the end sends the text. A break inside
// pasted text becomes a space, so the request stays one line.
TEST(AssistantConversation, EnterSendsPastedLinesAreOneAndEscapeCloses) {
    AssistantShell s;
    s.open();
    AssistantState& state = s.assistant();
    state.input->replace_text(std::nullopt, "Scrivi a Paolo");
    state.input->newline();  // what Enter does in a multi-line input
    EXPECT_EQ(state.messages.at(1).text, "Scrivi a Paolo");
    EXPECT_EQ(state.input->text(), "");
    // Ends the first job; while it is running the next text would be refused.
    s.engine.open.back().send(answer("Ciao Paolo"));
    // No submit call follows: the trailing line break sends. Message 0 is the greeting, 1 the
    // first request, 2 its draft, so this text is message 3.
    state.input->set_input_text("più breve\ne più cordiale\n");
    EXPECT_EQ(state.messages.at(3).text, "più breve e più cordiale");
    state.input->escape();
    EXPECT_FALSE(s.composer->assistant);
    EXPECT_FALSE(s.composer->closing) << "Escape closes the panel, not the window";
}

// Typed text, a prompt handed in as a chip value and every writing path wait
// for the model: nothing reaches the engine, and the text stays in the input.
TEST(AssistantConversation, WithoutTheModelNothingIsSentToTheEngine) {
    AssistantShell s(false);
    s.open();
    AssistantState& state = s.assistant();
    EXPECT_TRUE(state.model_unavailable);
    s.type("Scrivi a Paolo");
    EXPECT_EQ(state.messages.size(), 1U);
    EXPECT_EQ(state.input->text(), "Scrivi a Paolo");
    // Without a leading # the chip's value is a prompt. It replaces the text left in the input and
    // waits there, just as typed text does.
    choose_assistant_chip(*s.composer, "Preventivo per 3 siti web a 1200 euro");
    EXPECT_EQ(state.messages.size(), 1U);
    EXPECT_EQ(state.input->text(), "Preventivo per 3 siti web a 1200 euro");
    // This call and the two after it go past the input field, so the check for the model has to
    // hold in the writing paths themselves.
    start_intent(*s.composer, ComposeIntent::Meeting, "Fissiamo una riunione");
    EXPECT_FALSE(state.status) << "no details are read without the model";
    start_writing(*s.composer, assistant_request::Compose{"Scrivi a Paolo", ""});
    regenerate(*s.composer);
    EXPECT_TRUE(s.engine.requests.empty());
    EXPECT_FALSE(state.busy);
    EXPECT_FALSE(state.error);
    EXPECT_EQ(state.messages.back().role, AssistantRole::Assistant) << "no empty draft waits for a job";
}

// The job's sender lives in the scripted engine and so outlasts the composer. The flag is what
// tells such a job to stop.
TEST(AssistantConversation, AJobOutlivingItsComposerIsStopped) {
    AssistantShell s;
    s.open();
    s.assistant();
    s.type("Scrivi a Paolo");
    // Copied now, since the composer that holds it is about to go.
    const CancelFlag job = s.composer->assistant->cancel_flag;
    // The window was built from the same shared composer, so the window and the shell's own
    // pointer are both released.
    s.window.reset();
    s.composer.reset();
    EXPECT_TRUE(s.engine.open.back().send(ai_event::Token{"Ciao"}));
    EXPECT_TRUE(is_set(job));
}

TEST(AssistantConversation, TheLogLineTellsWhatTheAssistantReceived) {
    AssistantShell s;
    s.open();
    s.assistant();
    // Set after the panel opens but before the first job, whose result is the first line expected.
    setenv("QUILLERY_AI_LOG", "1", 1);
    // The two scripts are used in order: the first text gets the answer, the follow-up gets the
    // error.
    s.engine.then({answer("Ciao Paolo")});
    s.engine.then({ai_event::Finished{std::unexpected("Operazione annullata")}});
    testing::internal::CaptureStderr();
    s.type("Scrivi a Paolo");
    s.type("più breve");
    const std::string logged = testing::internal::GetCapturedStderr();
    // The variable belongs to the whole process, so it is removed before other tests run.
    unsetenv("QUILLERY_AI_LOG");
    // One line for each finished job. "Ciao Paolo" has 10 characters; a failed job logs its error
    // text in place of a count.
    EXPECT_EQ(logged, "quillery-ai: assistant received 10 chars\nquillery-ai: assistant received error Operazione annullata\n");
}

}  // namespace
}  // namespace quillery::test
