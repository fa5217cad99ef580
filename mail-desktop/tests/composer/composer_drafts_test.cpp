// A composer's own draft rows: what a row holds and its id form (the MCP
// server's), when a save writes, the 4 s automatic save on the test's clock
// with its one toast per failure streak, the close prompt's choices, the
// save at quit and a draft restored from a queued mail's state.
#include "composer/composer_drafts.h"
#include "composer/composer_window.h"
#include "composer_send_flow.h"
#include "outbox/outbox_paths.h"
#include "store/store_builders.h"

#include <regex>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;
using quillery::testing::exec;

// Account and recipient are fixed, so tests vary just the subject and the body. The kind, the
// quoted text and the body format keep their defaults until a test sets them.
DraftSnapshot typed(std::string subject, std::string body = "") {
    DraftSnapshot content;
    content.account_id = "a";
    content.to = "Luca <luca@esempio.it>";
    content.subject = std::move(subject);
    content.body_text = std::move(body);
    return content;
}

// The id is fixed, so two calls name the same row. The creation time lies an hour back, which lets
// a test tell a kept createdAt from one stamped at the save.
AgentDraft agent_draft(DraftStatus status) {
    AgentDraft draft;
    draft.id = "agente-1";
    draft.accountId = "a";
    draft.to = "luca@esempio.it";
    draft.subject = "Proposta";
    draft.body = "Testo dell'agente";
    draft.agentName = "claude-code";
    // Whole seconds, because close tests compare the entire draft with the row read back; a finer
    // fraction would make that comparison depend on the precision of the store.
    draft.createdAt = std::chrono::floor<std::chrono::seconds>(utc_now() - 1h);
    draft.status = status;
    return draft;
}

// A store holding account "a" and a clock the test moves by hand: automatic saves come due through
// pass(), without real waiting.
struct DraftsShell {
    ViewHarness shell;

    DraftsShell() {
        EXPECT_TRUE(shell.store->upsert_account(sample_account("a")));
        shell.settle();
    }
    // Fills the fields first, takes the baseline next and starts the timer last. With the baseline
    // taken earlier, the text of a reopened draft would count as the user's change and closing
    // would ask about it.
    std::shared_ptr<Composer> open(std::optional<AgentDraft> from = std::nullopt) {
        auto composer = open_test_composer(*shell.app, "a");
        if (from) {
            // Two copies with different jobs: draft is the row that saves write to, opened_draft
            // is the state "Non salvare" goes back to.
            composer->draft = composer->opened_draft = from;
            composer->to->set_recipients_text(from->to);
            composer->subject->set_input_text(from->subject);
            composer->body->set_input_text(from->body);
        }
        take_draft_baseline(*composer);
        start_composer_drafts(composer);
        return composer;
    }
    // Discarded rows come back too, so a row count alone doesn't say how many drafts are still
    // pending.
    std::vector<AgentDraft> rows() { return shell.store->load_agent_drafts(std::nullopt).value(); }
    // A missing id records a failure and returns a default draft, so the calling test runs on and
    // its next comparison may fail as well.
    AgentDraft row(const std::string& id) {
        for (const AgentDraft& draft : rows())
            if (draft.id == id) return draft;
        ADD_FAILURE() << "no row " << id;
        return {};
    }
    void pass(std::chrono::milliseconds time) { shell.manual.advance(time); }
    // Counts toasts shown so far. It tells a second toast from one still on screen, even when both
    // carry the same text.
    std::uint64_t toasts() const { return shell.app->toast_counter; }
    std::string toast() const { return shell.app->toast ? shell.app->toast->text : ""; }
    // Makes SQLite abort the named statement, "INSERT" or "UPDATE", with an error text the tests
    // look for in toasts and dialogs. The trigger name is fixed, so allow() has to drop it before
    // the next refuse().
    void refuse(const std::string& when) {
        ASSERT_TRUE(exec(*shell.store, "CREATE TRIGGER refuse BEFORE " + when +
                                           " ON agentDraft BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    }
    void allow() { ASSERT_TRUE(exec(*shell.store, "DROP TRIGGER refuse")); }
};

// Empties the recipients as well as the texts: an address left in To would be content the tests
// don't mean to leave.
void clear(Composer& composer) {
    composer.to->set_recipients_text("");
    composer.subject->set_input_text("");
    composer.body->set_input_text("");
}

TEST(DraftRow, ANewRowIsTheUsersOwnWithAnIdInTheMcpServersForm) {
    const UtcTime now = utc_now();
    const AgentDraft row = draft_row(std::nullopt, typed("Ciao", "Testo"), std::nullopt, now);
    // The fixed 4 and the [89ab] digit are the version and variant marks of a random UUID; letters
    // must be lower case.
    EXPECT_TRUE(std::regex_match(row.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << row.id;
    EXPECT_TRUE(is_outbox_item_id(row.id));
    EXPECT_EQ(row.agentName, "Tu");
    EXPECT_EQ(row.status, DraftStatus::pending);
    EXPECT_EQ(row.createdAt, now);
    EXPECT_EQ(row.to, "Luca <luca@esempio.it>");
    EXPECT_EQ(row.subject, "Ciao");
    EXPECT_FALSE(row.bodyFormat);
    // Passing the same instant again still gives a different id, so the time alone doesn't
    // determine it.
    EXPECT_NE(draft_row(std::nullopt, typed("Ciao"), std::nullopt, now).id, row.id);
}

// Saving revives a draft that was discarded or sent by setting it to pending, while pending and
// opened stay as they are. The id, agent name and creation time come from the bound row, the text
// from the snapshot.
TEST(DraftRow, AnExistingRowKeepsItsIdentityAndComesBackToPending) {
    const struct {
        DraftStatus before, after;
    } cases[] = {{DraftStatus::pending, DraftStatus::pending},
                 {DraftStatus::opened, DraftStatus::opened},
                 {DraftStatus::discarded, DraftStatus::pending},
                 {DraftStatus::sent, DraftStatus::pending}};
    for (const auto& c : cases) {
        const AgentDraft bound = agent_draft(c.before);
        const AgentDraft row = draft_row(bound, typed("Nuovo"), std::nullopt, utc_now());
        EXPECT_EQ(row.status, c.after) << to_string(c.before);
        EXPECT_EQ(row.id, bound.id);
        EXPECT_EQ(row.agentName, "claude-code");
        EXPECT_EQ(row.createdAt, bound.createdAt);
        EXPECT_EQ(row.subject, "Nuovo");
    }
}

// The bound row's own message id wins over the source. The source fills the gap when there is no
// row or the row has no id, and a forward gets none even when a source is passed.
TEST(DraftRow, TheAnsweredMessageIdIsKeptFilledOrLeftOutForAForward) {
    const std::optional<std::string> source = "<orig@x>";
    DraftSnapshot reply = typed("Re"), forward = typed("I");
    reply.kind = ComposerKind::Reply;
    forward.kind = ComposerKind::Forward;
    EXPECT_EQ(draft_row(std::nullopt, reply, source, utc_now()).inReplyToMessageId, "<orig@x>");
    EXPECT_FALSE(draft_row(std::nullopt, forward, source, utc_now()).inReplyToMessageId);
    AgentDraft bound = agent_draft(DraftStatus::pending);
    bound.inReplyToMessageId = "<altro@x>";
    EXPECT_EQ(draft_row(bound, reply, source, utc_now()).inReplyToMessageId, "<altro@x>");
    bound.inReplyToMessageId.reset();
    EXPECT_EQ(draft_row(bound, reply, source, utc_now()).inReplyToMessageId, "<orig@x>");
}

TEST(DraftRow, AForwardKeepsTheForwardedTextAfterItsBodyUnderOnePlainRun) {
    DraftSnapshot forward = typed("I: Domanda", "Vedi");
    forward.kind = ComposerKind::Forward;
    forward.quoted = "Da: Bob";
    forward.body_format = R"([[4,{"b":true}]])";
    const AgentDraft row = draft_row(std::nullopt, forward, std::nullopt, utc_now());
    EXPECT_EQ(row.body, "Vedi\n\nDa: Bob");
    // "Vedi" is the 4-character bold run. The blank line (2) and "Da: Bob" (7) follow as one plain
    // run of 9, so the runs cover the whole joined body.
    EXPECT_EQ(row.bodyFormat, R"([[4,{"b":true}],[9,{}]])");
    // Without formatting on the typed part, no plain run is added for the quoted text either: the
    // row has no bodyFormat at all.
    forward.body_format.clear();
    EXPECT_FALSE(draft_row(std::nullopt, forward, std::nullopt, utc_now()).bodyFormat);
    DraftSnapshot reply = typed("Re", "Vedi");
    reply.kind = ComposerKind::Reply;
    // A reply's quoted text stays out of the row's body, unlike a forward's.
    reply.quoted = "> q";
    EXPECT_EQ(draft_row(std::nullopt, reply, std::nullopt, utc_now()).body, "Vedi");
}

TEST(DraftSave, AnUntouchedComposerLeavesNoRowABlankOneGivesItsRowUp) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Ciao");
    // Retaking the baseline after typing makes "Ciao" the untouched state. The save with false
    // then writes nothing, while the one with true stores the same text.
    take_draft_baseline(*composer);
    EXPECT_EQ(save_composer_draft(*composer, false), false);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(save_composer_draft(*composer, true), true);
    ASSERT_EQ(s.rows().size(), 1u);
    const std::string first = composer->draft->id;
    EXPECT_EQ(save_composer_draft(*composer, true), true) << "unchanged: no write needed";

    clear(*composer);
    // Blanking a composer that has a row discards the row and unbinds it. The next text therefore
    // gets a new id and a second row, and the discarded one isn't revived.
    EXPECT_EQ(save_composer_draft(*composer, false), false);
    EXPECT_FALSE(composer->draft);
    EXPECT_EQ(s.row(first).status, DraftStatus::discarded);
    composer->subject->set_input_text("Di nuovo");
    EXPECT_EQ(save_composer_draft(*composer, false), true);
    EXPECT_NE(composer->draft->id, first);
    EXPECT_EQ(s.rows().size(), 2u);
}

TEST(DraftAutosave, SavesEveryFourSecondsOnTheShellClockAndStopsWithTheComposer) {
    DraftsShell s;
    auto composer = s.open();
    composer->to->set_recipients_text("Luca <luca@esempio.it>");
    composer->subject->set_input_text("Bozza");
    // One millisecond short of the period nothing may be written; the next step reaches exactly
    // 4000 ms.
    s.pass(3'999ms);
    EXPECT_TRUE(s.rows().empty());
    s.pass(1ms);
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.rows()[0].subject, "Bozza");
    EXPECT_EQ(s.rows()[0].to, "Luca <luca@esempio.it>");
    composer->body->set_input_text("Testo");
    s.pass(4s);
    EXPECT_EQ(s.rows()[0].body, "Testo");
    EXPECT_EQ(s.toasts(), 0u) << "an automatic save is silent";

    // Counted while the composer lives. Time still moves on after the reset, so that a timer left
    // waiting would come due and could show whether it schedules another.
    const std::size_t timers = s.shell.manual.pending_timers();
    composer.reset();
    s.pass(4s);
    EXPECT_LT(s.shell.manual.pending_timers(), timers) << "the loop ends with its composer";
}

TEST(DraftAutosave, ARefusingStoreGivesOneToastPerStreakOfFailures) {
    DraftsShell s;
    auto composer = s.open();
    s.refuse("INSERT");
    composer->subject->set_input_text("Bozza");
    s.pass(4s);
    ASSERT_TRUE(s.shell.app->toast);
    EXPECT_EQ(s.shell.app->toast->kind, ToastKind::Error);
    EXPECT_TRUE(s.toast().starts_with("Bozza non salvata: ")) << s.toast();
    EXPECT_NE(s.toast().find("disco pieno"), std::string::npos);
    // Two more failed saves, at 8 s and 12 s, belong to the same streak and add no toast.
    s.pass(8s);
    EXPECT_EQ(s.toasts(), 1u);
    s.allow();
    s.pass(4s);
    EXPECT_EQ(s.rows().size(), 1u);
    // The save at 16 s created the row, so the next write has to be stopped as an UPDATE. It fails
    // at 20 s and 24 s, which adds one toast for the new streak.
    s.refuse("UPDATE");
    composer->body->set_input_text("altro");
    s.pass(8s);
    EXPECT_EQ(s.toasts(), 2u) << "a success ends the streak";
}

TEST(DraftAutosave, NothingIsSavedWhileSendingOrOnceClosing) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Bozza");
    composer->sending = true;
    s.pass(4s);
    // Cleared before closing is set, so the second tick tests the closing flag by itself.
    composer->sending = false;
    composer->closing = true;
    s.pass(4s);
    EXPECT_TRUE(s.rows().empty());
}

TEST(DraftClose, AChangedComposerAsksEvenAfterItsAutomaticSaveAndNonSalvareDiscardsTheRow) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Solo l'oggetto");
    s.pass(4s);
    ASSERT_TRUE(composer->draft);
    // The automatic save doesn't move the baseline: the row already holds this text, yet the
    // composer still counts as changed since it was opened.
    EXPECT_FALSE(request_close_composer(*composer));
    EXPECT_EQ(composer->dialog, ComposerDialog(composer_dialog::SaveDraftPrompt{}));
    discard_composer_draft(*composer);
    EXPECT_FALSE(composer->dialog);
    EXPECT_EQ(s.rows().at(0).status, DraftStatus::discarded);
    // Lets another save period pass. A write here would bring the row back to pending, as
    // draft_row does with a discarded one.
    s.pass(4s);
    EXPECT_EQ(s.rows().at(0).status, DraftStatus::discarded) << "no save after closing";
}

TEST(DraftClose, NonSalvareOnAnOpenedDraftPutsTheRowBackAsItWasOpened) {
    DraftsShell s;
    const AgentDraft proposed = agent_draft(DraftStatus::opened);
    // The proposal is stored before the composer opens, so the automatic save overwrites an
    // existing row.
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(proposed));
    auto composer = s.open(proposed);
    composer->body->set_input_text("Riscritto");
    s.pass(4s);
    EXPECT_EQ(s.row(proposed.id).body, "Riscritto");
    EXPECT_FALSE(request_close_composer(*composer));
    discard_composer_draft(*composer);
    // Compares the whole draft: the body and the opened status are both back, although the
    // automatic save had replaced the agent's text.
    EXPECT_EQ(s.row(proposed.id), proposed);
}

TEST(DraftClose, UnchangedOrBlankComposersCloseAtOnce) {
    DraftsShell s;
    const AgentDraft proposed = agent_draft(DraftStatus::opened);
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(proposed));
    auto unchanged = s.open(proposed);
    EXPECT_TRUE(request_close_composer(*unchanged));
    EXPECT_EQ(s.toast(), "Bozza salvata");
    EXPECT_EQ(s.row(proposed.id), proposed) << "nothing written";

    auto cleared = s.open(proposed);
    clear(*cleared);
    // The earlier close may have left its toast up, so the counter is compared and not the text.
    const std::uint64_t toasts = s.toasts();
    EXPECT_TRUE(request_close_composer(*cleared));
    EXPECT_EQ(s.row(proposed.id).status, DraftStatus::discarded);
    EXPECT_EQ(s.toasts(), toasts) << "a blank composer closes without a toast";

    auto untouched = s.open();
    EXPECT_TRUE(request_close_composer(*untouched));
    // The one row is still the proposal; the untouched composer added none.
    EXPECT_EQ(s.rows().size(), 1u);
    auto busy = s.open();
    busy->subject->set_input_text("x");
    // A composer that is sending refuses to close, whatever its text.
    busy->sending = true;
    EXPECT_FALSE(request_close_composer(*busy));
}

TEST(DraftClose, SalvaKeepsTheWindowOpenWithTheErrorWhenTheStoreRefuses) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Ciao");
    // Puts the prompt up as if the user had asked to close. The failed save has to replace it with
    // the error message.
    composer->dialog = composer_dialog::SaveDraftPrompt{};
    s.refuse("INSERT");
    EXPECT_FALSE(save_and_close_composer(*composer));
    ASSERT_TRUE(composer->dialog);
    const auto& message = std::get<composer_dialog::Message>(*composer->dialog);
    EXPECT_EQ(message.title, "Bozza non salvata");
    EXPECT_NE(message.body.find("disco pieno"), std::string::npos);
    // Closing must stay unset after a failure, or the composer would count as closed and its
    // automatic saves would stop.
    EXPECT_FALSE(composer->closing);
    s.allow();
    EXPECT_TRUE(save_and_close_composer(*composer));
    EXPECT_EQ(s.toast(), "Bozza salvata");
    EXPECT_EQ(s.rows().size(), 1u);
}

TEST(DraftClose, EliminaBozzaMarksTheRowDiscarded) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Ciao");
    ASSERT_TRUE(save_composer_draft(*composer, true));
    // Copied before the deletion, because giving a row up can leave composer->draft empty, as a
    // blank save does.
    const std::string id = composer->draft->id;
    EXPECT_TRUE(delete_composer_draft(*composer));
    EXPECT_EQ(s.row(id).status, DraftStatus::discarded);
    EXPECT_EQ(s.toast(), "Bozza eliminata");
}

TEST(DraftNotice, SaveDraftShowsTheNoticeForTwoSecondsAfterTheLastSave) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Ciao");
    save_draft_now(*composer);
    EXPECT_TRUE(composer->saved_notice);
    s.pass(1s);
    composer->subject->set_input_text("Ciao!");
    save_draft_now(*composer);
    // Now 2 s after the first save but 1 s after the second. The first save's timer must not hide
    // the renewed notice, which ends at 3 s.
    s.pass(1s);
    EXPECT_TRUE(composer->saved_notice) << "the second save renews it";
    s.pass(1s);
    EXPECT_FALSE(composer->saved_notice);
    EXPECT_EQ(s.toasts(), 0u);
}

TEST(DraftQuit, OpenComposersSaveOnceWhenTheProgramQuits) {
    DraftsShell s;
    auto composer = s.open();
    composer->subject->set_input_text("Prima di uscire");
    // Destroyed before quitting, so its unsaved text must leave no row and the quit saves must
    // cope with its absence.
    auto gone = s.open();
    gone->subject->set_input_text("Chiuso prima");
    gone.reset();
    run_quit_saves();
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.rows()[0].subject, "Prima di uscire");
    EXPECT_EQ(s.toast(), "Bozza salvata");
    EXPECT_TRUE(composer->closing);
    // The first run marked the composer as closing; running again must not save or show a second
    // toast.
    run_quit_saves();
    EXPECT_EQ(s.toasts(), 1u) << "the closing save runs once";
}

TEST(DraftRestore, AQueuedMailsStateTakesBackItsDraftRow) {
    DraftsShell s;
    auto queued = s.open();
    queued->subject->set_input_text("In coda");
    ASSERT_TRUE(save_composer_draft(*queued, true));
    // Captured while the row is bound, so the state carries the draft along. The row is then
    // discarded in the store to stand for a mail handed to the queue.
    ComposerState state = capture_composer_state(queued->snapshot());
    AgentDraft handed_over = *queued->draft;
    handed_over.status = DraftStatus::discarded;
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(handed_over));

    ComposerRequest request;
    request.kind = ComposerKind::Draft;
    request.state_json = *composer_state_to_json(state);
    auto restored = new_composer(composer_opening(*s.shell.app), request);
    // Restoring alone already sets the stored row back to pending, before any save.
    EXPECT_EQ(s.row(state.draft->id).status, DraftStatus::pending);
    EXPECT_EQ(restored->subject->text(), "In coda");
    EXPECT_TRUE(restored->last_saved);
    restored->body->set_input_text("e ancora");
    // The edit goes to the same row, so the count stays at one: the restored composer is bound to
    // the old id.
    EXPECT_EQ(save_composer_draft(*restored, false), true);
    EXPECT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.row(state.draft->id).body, "e ancora");
}

}  // namespace
}  // namespace quillery::test
