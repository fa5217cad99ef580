// A composer's own draft rows: what a row holds and its id form (the MCP
// server's), when a save writes, the 4 s automatic save on the test's clock
// with its one toast per failure streak, the close prompt's choices, the
// save at quit and a draft restored from a queued mail's state.
#include "composer/composer_drafts.h"
#include "outbox/outbox_paths.h"
#include "shell_fixture.h"
#include "store/store_builders.h"

#include <regex>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;
using quillery::testing::exec;

DraftContent blank() {
    DraftContent content;
    content.account_id = "a";
    return content;
}

DraftContent typed(std::string subject, std::string body = "") {
    DraftContent content;
    content.account_id = "a";
    content.to = "Luca <luca@esempio.it>";
    content.subject = std::move(subject);
    content.body = std::move(body);
    return content;
}

// What a composer window holds of its draft, on the shell's clock.
struct DraftComposer : std::enable_shared_from_this<DraftComposer> {
    DraftBook book;
    DraftContent content;
    DraftOrigin origin;
};

struct DraftsShell {
    ShellHarness shell;
    std::vector<Toast> toasts;
    int refreshes = 0;
    DraftHost host{*shell.store};

    DraftsShell() {
        shell.settle();
        host.toast = [this](std::string text, ToastKind kind) { toasts.push_back({std::move(text), kind}); };
        host.refresh_main_window = [this] { ++refreshes; };
        host.utc_now = shell.app->executor.utc_now;
    }
    std::shared_ptr<DraftComposer> open(DraftContent content, std::optional<AgentDraft> from = std::nullopt) {
        auto composer = std::make_shared<DraftComposer>();
        composer->content = content;
        composer->book = open_draft_book(std::move(content), from, from);
        std::weak_ptr<DraftComposer> weak = composer;
        repeat_on_timer(shell.app->executor, kAutosaveInterval, [weak, this] {
            auto alive = weak.lock();
            if (alive) autosave_composer(alive->book, alive->content, alive->origin, host);
            return alive != nullptr;
        });
        return composer;
    }
    std::vector<AgentDraft> rows() { return shell.store->load_agent_drafts(std::nullopt).value(); }
    AgentDraft row(const std::string& id) {
        for (const AgentDraft& draft : rows())
            if (draft.id == id) return draft;
        ADD_FAILURE() << "no row " << id;
        return {};
    }
    void pass(std::chrono::milliseconds time) { shell.manual.advance(time); }
};

AgentDraft agent_draft(DraftStatus status) {
    AgentDraft draft;
    draft.id = "agente-1";
    draft.accountId = "a";
    draft.to = "luca@esempio.it";
    draft.subject = "Proposta";
    draft.body = "Testo dell'agente";
    draft.agentName = "claude-code";
    draft.createdAt = std::chrono::floor<std::chrono::seconds>(utc_now() - 1h);
    draft.status = status;
    return draft;
}

TEST(DraftRow, ANewRowIsTheUsersOwnWithAnIdInTheMcpServersForm) {
    const UtcTime now = utc_now();
    const AgentDraft row = draft_row(std::nullopt, typed("Ciao", "Testo"), {}, now);
    EXPECT_TRUE(std::regex_match(row.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << row.id;
    EXPECT_TRUE(is_outbox_item_id(row.id));
    EXPECT_EQ(row.agentName, "Tu");
    EXPECT_EQ(row.status, DraftStatus::pending);
    EXPECT_EQ(row.createdAt, now);
    EXPECT_EQ(row.to, "Luca <luca@esempio.it>");
    EXPECT_EQ(row.subject, "Ciao");
    EXPECT_FALSE(row.bodyFormat);
    EXPECT_NE(draft_row(std::nullopt, typed("Ciao"), {}, now).id, row.id);
}

TEST(DraftRow, AnExistingRowKeepsItsIdentityAndComesBackToPending) {
    const struct {
        DraftStatus before, after;
    } cases[] = {{DraftStatus::pending, DraftStatus::pending},
                 {DraftStatus::opened, DraftStatus::opened},
                 {DraftStatus::discarded, DraftStatus::pending},
                 {DraftStatus::sent, DraftStatus::pending}};
    for (const auto& c : cases) {
        const AgentDraft bound = agent_draft(c.before);
        const AgentDraft row = draft_row(bound, typed("Nuovo"), {}, utc_now());
        EXPECT_EQ(row.status, c.after) << to_string(c.before);
        EXPECT_EQ(row.id, bound.id);
        EXPECT_EQ(row.agentName, "claude-code");
        EXPECT_EQ(row.createdAt, bound.createdAt);
        EXPECT_EQ(row.subject, "Nuovo");
    }
}

TEST(DraftRow, TheAnsweredMessageIdIsKeptFilledOrLeftOutForAForward) {
    const DraftOrigin reply{ComposerKind::Reply, "> domanda", std::string("<orig@x>")};
    const DraftOrigin forward{ComposerKind::Forward, "", std::string("<orig@x>")};
    EXPECT_EQ(draft_row(std::nullopt, typed("Re"), reply, utc_now()).inReplyToMessageId, "<orig@x>");
    EXPECT_FALSE(draft_row(std::nullopt, typed("I"), forward, utc_now()).inReplyToMessageId);
    AgentDraft bound = agent_draft(DraftStatus::pending);
    bound.inReplyToMessageId = "<altro@x>";
    EXPECT_EQ(draft_row(bound, typed("Re"), reply, utc_now()).inReplyToMessageId, "<altro@x>");
    bound.inReplyToMessageId.reset();
    EXPECT_EQ(draft_row(bound, typed("Re"), reply, utc_now()).inReplyToMessageId, "<orig@x>");
}

TEST(DraftRow, AForwardKeepsTheForwardedTextAfterItsBodyUnderOnePlainRun) {
    DraftContent content = typed("I: Domanda", "Vedi");
    content.body_format = R"([[4,{"b":true}]])";
    const DraftOrigin forward{ComposerKind::Forward, "Da: Bob", std::nullopt};
    const AgentDraft row = draft_row(std::nullopt, content, forward, utc_now());
    EXPECT_EQ(row.body, "Vedi\n\nDa: Bob");
    EXPECT_EQ(row.bodyFormat, R"([[4,{"b":true}],[9,{}]])");
    content.body_format.clear();
    EXPECT_FALSE(draft_row(std::nullopt, content, forward, utc_now()).bodyFormat);
    EXPECT_EQ(draft_row(std::nullopt, typed("Re", "Vedi"), {ComposerKind::Reply, "> q", std::nullopt}, utc_now()).body,
              "Vedi");
}

TEST(DraftSave, AnUntouchedComposerLeavesNoRowABlankOneGivesItsRowUp) {
    DraftsShell s;
    DraftBook book = open_draft_book(typed("Ciao"), std::nullopt, std::nullopt);
    EXPECT_EQ(save_composer_draft(book, typed("Ciao"), {}, s.host, false), false);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(save_composer_draft(book, typed("Ciao"), {}, s.host, true), true);
    ASSERT_EQ(s.rows().size(), 1u);
    const std::string first = book.draft->id;
    EXPECT_EQ(save_composer_draft(book, typed("Ciao"), {}, s.host, true), true) << "unchanged: no write needed";

    EXPECT_EQ(save_composer_draft(book, blank(), {}, s.host, false), false);
    EXPECT_FALSE(book.draft);
    EXPECT_EQ(s.row(first).status, DraftStatus::discarded);
    EXPECT_EQ(save_composer_draft(book, typed("Di nuovo"), {}, s.host, false), true);
    EXPECT_NE(book.draft->id, first);
    EXPECT_EQ(s.rows().size(), 2u);
}

TEST(DraftAutosave, SavesEveryFourSecondsOnTheShellClockAndStopsWithTheComposer) {
    DraftsShell s;
    auto composer = s.open(blank());
    composer->content = typed("Bozza");
    s.pass(3'999ms);
    EXPECT_TRUE(s.rows().empty());
    s.pass(1ms);
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.rows()[0].subject, "Bozza");
    composer->content.body = "Testo";
    s.pass(4s);
    EXPECT_EQ(s.rows()[0].body, "Testo");
    EXPECT_TRUE(s.toasts.empty()) << "an automatic save is silent";

    composer.reset();
    s.pass(4s);
    EXPECT_EQ(s.shell.manual.pending_timers(), 0u) << "the loop ends with its composer";
}

TEST(DraftAutosave, ARefusingStoreGivesOneToastPerStreakOfFailures) {
    DraftsShell s;
    auto composer = s.open(blank());
    ASSERT_TRUE(exec(*s.shell.store, "CREATE TRIGGER refuse BEFORE INSERT ON agentDraft BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    composer->content = typed("Bozza");
    s.pass(12s);
    ASSERT_EQ(s.toasts.size(), 1u);
    EXPECT_EQ(s.toasts[0].kind, ToastKind::Error);
    EXPECT_NE(s.toasts[0].text.find("Bozza non salvata: "), std::string::npos);
    EXPECT_NE(s.toasts[0].text.find("disco pieno"), std::string::npos);
    ASSERT_TRUE(exec(*s.shell.store, "DROP TRIGGER refuse"));
    s.pass(4s);
    EXPECT_EQ(s.rows().size(), 1u);
    ASSERT_TRUE(exec(*s.shell.store, "CREATE TRIGGER refuse BEFORE UPDATE ON agentDraft BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    composer->content.body = "altro";
    s.pass(8s);
    EXPECT_EQ(s.toasts.size(), 2u) << "a success ends the streak";
}

TEST(DraftAutosave, NothingIsSavedWhileSendingOrOnceClosing) {
    DraftsShell s;
    auto composer = s.open(blank());
    composer->content = typed("Bozza");
    composer->book.sending = true;
    s.pass(4s);
    composer->book.sending = false;
    composer->book.closing = true;
    s.pass(4s);
    EXPECT_TRUE(s.rows().empty());
}

TEST(DraftClose, AChangedComposerAsksEvenAfterItsAutomaticSaveAndNonSalvareDiscardsTheRow) {
    DraftsShell s;
    auto composer = s.open(blank());
    composer->content = typed("Solo l'oggetto");
    s.pass(4s);
    ASSERT_TRUE(composer->book.draft);
    const CloseStep asked = request_close_composer(composer->book, composer->content, {}, s.host);
    EXPECT_FALSE(asked.close);
    EXPECT_EQ(asked.dialog, ComposerDialog(composer_dialog::SaveDraftPrompt{}));
    EXPECT_TRUE(discard_composer_draft(composer->book, s.host).close);
    EXPECT_EQ(s.rows().at(0).status, DraftStatus::discarded);
    s.pass(4s);
    EXPECT_EQ(s.rows().at(0).status, DraftStatus::discarded) << "no save after closing";
}

TEST(DraftClose, NonSalvareOnAnOpenedDraftPutsTheRowBackAsItWasOpened) {
    DraftsShell s;
    const AgentDraft proposed = agent_draft(DraftStatus::opened);
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(proposed));
    auto composer = s.open(typed("Proposta", "Testo dell'agente"), proposed);
    composer->content.body = "Riscritto";
    s.pass(4s);
    EXPECT_EQ(s.row(proposed.id).body, "Riscritto");
    EXPECT_FALSE(request_close_composer(composer->book, composer->content, {}, s.host).close);
    discard_composer_draft(composer->book, s.host);
    EXPECT_EQ(s.row(proposed.id), proposed);
}

TEST(DraftClose, UnchangedOrBlankComposersCloseAtOnce) {
    DraftsShell s;
    const AgentDraft proposed = agent_draft(DraftStatus::opened);
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(proposed));
    const DraftContent opened = typed("Proposta", "Testo dell'agente");
    DraftBook from_draft = open_draft_book(opened, proposed, proposed);
    EXPECT_TRUE(request_close_composer(from_draft, opened, {}, s.host).close);
    ASSERT_EQ(s.toasts.size(), 1u);
    EXPECT_EQ(s.toasts[0].text, "Bozza salvata");
    EXPECT_EQ(s.row(proposed.id), proposed) << "nothing written";

    DraftBook cleared = open_draft_book(opened, proposed, proposed);
    EXPECT_TRUE(request_close_composer(cleared, blank(), {}, s.host).close);
    EXPECT_EQ(s.row(proposed.id).status, DraftStatus::discarded);
    EXPECT_EQ(s.toasts.size(), 1u) << "a blank composer closes without a toast";

    DraftBook untouched = open_draft_book(typed(""), std::nullopt, std::nullopt);
    EXPECT_TRUE(request_close_composer(untouched, typed(""), {}, s.host).close);
    EXPECT_EQ(s.rows().size(), 1u);
    DraftBook busy = open_draft_book(typed(""), std::nullopt, std::nullopt);
    busy.sending = true;
    EXPECT_FALSE(request_close_composer(busy, typed("x"), {}, s.host).close);
}

TEST(DraftClose, SalvaKeepsTheWindowOpenWithTheErrorWhenTheStoreRefuses) {
    DraftsShell s;
    DraftBook book = open_draft_book(blank(), std::nullopt, std::nullopt);
    ASSERT_TRUE(exec(*s.shell.store, "CREATE TRIGGER refuse BEFORE INSERT ON agentDraft BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    const CloseStep refused = save_and_close_composer(book, typed("Ciao"), {}, s.host);
    EXPECT_FALSE(refused.close);
    ASSERT_TRUE(refused.dialog);
    const auto& message = std::get<composer_dialog::Message>(*refused.dialog);
    EXPECT_EQ(message.title, "Bozza non salvata");
    EXPECT_NE(message.body.find("disco pieno"), std::string::npos);
    EXPECT_FALSE(book.closing);
    ASSERT_TRUE(exec(*s.shell.store, "DROP TRIGGER refuse"));
    EXPECT_TRUE(save_and_close_composer(book, typed("Ciao"), {}, s.host).close);
    EXPECT_EQ(s.toasts.back().text, "Bozza salvata");
    EXPECT_EQ(s.rows().size(), 1u);
}

TEST(DraftClose, EliminaBozzaMarksTheRowDiscarded) {
    DraftsShell s;
    DraftBook book = open_draft_book(blank(), std::nullopt, std::nullopt);
    ASSERT_TRUE(save_composer_draft(book, typed("Ciao"), {}, s.host, true));
    const std::string id = book.draft->id;
    EXPECT_TRUE(delete_composer_draft(book, s.host).close);
    EXPECT_EQ(s.row(id).status, DraftStatus::discarded);
    EXPECT_EQ(s.toasts.back().text, "Bozza eliminata");
}

TEST(DraftNotice, ASecondSaveKeepsTheNoticeForItsOwnTwoSeconds) {
    DraftsShell s;
    DraftBook book = open_draft_book(blank(), std::nullopt, std::nullopt);
    ASSERT_EQ(save_draft_now(book, typed("Ciao"), {}, s.host), true);
    const std::uint64_t first = book.saved_notice_generation;
    ASSERT_EQ(save_draft_now(book, typed("Ciao!"), {}, s.host), true);
    hide_saved_notice(book, first);
    EXPECT_TRUE(book.saved_notice);
    hide_saved_notice(book, book.saved_notice_generation);
    EXPECT_FALSE(book.saved_notice);
}

TEST(DraftQuit, OpenComposersSaveOnceWhenTheProgramQuits) {
    DraftsShell s;
    auto composer = s.open(blank());
    composer->content = typed("Prima di uscire");
    auto gone = s.open(blank());
    int gone_calls = 0;
    std::weak_ptr<DraftComposer> weak = composer, weak_gone = gone;
    register_quit_save([weak, &s] {
        auto alive = weak.lock();
        if (alive) final_save_composer(alive->book, alive->content, alive->origin, s.host);
        return alive != nullptr;
    });
    register_quit_save([weak_gone, &gone_calls] {
        ++gone_calls;
        return !weak_gone.expired();
    });
    gone.reset();
    run_quit_saves();
    ASSERT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.rows()[0].subject, "Prima di uscire");
    EXPECT_EQ(s.toasts.back().text, "Bozza salvata");
    EXPECT_TRUE(composer->book.closing);
    composer.reset();
    run_quit_saves();
    EXPECT_EQ(gone_calls, 1) << "a closed composer is no longer asked";
    EXPECT_EQ(s.toasts.size(), 1u);
}

TEST(DraftRestore, AQueuedMailsStateTakesBackItsDraftRow) {
    DraftsShell s;
    DraftBook book = open_draft_book(blank(), std::nullopt, std::nullopt);
    ASSERT_TRUE(save_composer_draft(book, typed("In coda"), {}, s.host, true));
    ComposerState state;
    state.account_id = "a";
    state.draft = book.draft;
    AgentDraft handed_over = *book.draft;
    handed_over.status = DraftStatus::discarded;
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(handed_over));

    DraftBook restored = restored_draft_book(*s.shell.store, state, typed("In coda"));
    EXPECT_EQ(s.row(state.draft->id).status, DraftStatus::pending);
    ASSERT_TRUE(restored.draft);
    EXPECT_EQ(restored.last_saved, typed("In coda"));
    EXPECT_EQ(save_composer_draft(restored, typed("In coda", "e ancora"), {}, s.host, false), true);
    EXPECT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.row(state.draft->id).body, "e ancora");
}

}  // namespace
}  // namespace quillery::test
