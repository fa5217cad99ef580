// The Agents page in the main window, found by element id: the access card
// in each of its states, the proposed drafts and their two decisions, the
// access log with its cache, in the light and dark appearance.
#include "agents/agent_access_card.h"
#include "agents/agents_page.h"
#include "agents_fixture.h"
#include "qui/text.h"
#include "testing/store_probe.h"
#include "theme/theme.h"

#include <date/date.h>
#include "agents/agents_state.h"
#include "settings/settings_state.h"

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Gives a test its own in-memory store holding mailboxes "a" and "b", so the scope counts further
// down read "su 2". Each write is checked with EXPECT, which reports a failed setup but still
// returns the store.
MailArchive store_with(std::vector<AgentDraft> drafts = {}, std::vector<AgentAuditEntry> audit = {}) {
    MailArchive store = memory_store();
    Account a = sample_account("a", 0);
    a.colorHex = "#2F7DF6";
    EXPECT_TRUE(store.upsert_account(a));
    EXPECT_TRUE(store.upsert_account(sample_account("b", 1)));
    for (const AgentDraft& draft : drafts) EXPECT_TRUE(store.upsert_agent_draft(draft));
    for (const AgentAuditEntry& entry : audit) EXPECT_TRUE(store.begin_agent_audit(entry));
    return store;
}

// The summary has the form "agent: outcome", and allowed decides whether the log row opens with
// "OK" or "Negato".
AgentAuditEntry request(std::string tool, bool allowed, UtcTime at, std::string summary = "claude: completato") {
    AgentAuditEntry entry;
    entry.tool = std::move(tool);
    entry.summary = std::move(summary);
    entry.allowed = allowed;
    entry.at = at;
    return entry;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AgentsPage, WithNothingYetItShowsTheEmptyDraftsAndLog) {
    // Each appearance gets a fresh store and window, because the click at the end of the pass
    // leaves the Agents page.
    for (const bool dark : {false, true}) {
        AgentsWindow w(store_with(), dark);
        ASSERT_TRUE(w.window.find("agents-page"));
        ASSERT_TRUE(w.window.find("access-card"));
        ASSERT_TRUE(w.window.find("agents-drafts-empty"));
        EXPECT_DOUBLE_EQ(w.window.bounds("agents-drafts-empty")->height(), 260);
        EXPECT_FALSE(w.window.find("agents-drafts"));
        const std::string page = w.text_of("agents-page");
        // The heading belongs to the list of drafts, so it must be absent when the empty state
        // takes its place.
        EXPECT_FALSE(contains(page, "Bozze proposte"));
        EXPECT_TRUE(contains(page, "Nessuna bozza da rivedere"));
        EXPECT_TRUE(contains(w.text_of("agents-log"), "Nessuna richiesta finora"));
        EXPECT_EQ(w.text_of("access-state"), "Spento");
        EXPECT_TRUE(contains(w.text_of("access-scope"), "anche quelle che aggiungerai"));
        // The revoke button exists only while access is on, so its absence backs up the "Spento"
        // label.
        EXPECT_FALSE(w.window.find("access-off"));
        w.keep_png(dark ? "agents-empty-dark" : "agents-empty-light");
        // This click moves to the settings section, so it comes after the checks and the picture.
        w.window.click("agents-connect");
        EXPECT_EQ(w.app().section, Section::settings(SettingsPage::Assistants));
    }
}

TEST(AgentsPage, TheConnectHintShowsOnlyWhenTheCheckFoundNoClientCurrent) {
    AgentsWindow w(store_with());
    AiClientsPageState& clients = w.app().settings.ai_clients;
    EXPECT_TRUE(clients.check_done);  // the first frame started the check
    // The hint needs a finished check and neither client current; claude and chatgpt stand for
    // entries 0 and 1 of client_status.
    struct Case {
        const char* name;
        bool checked, claude, chatgpt, hint;
    };
    for (const Case& c : std::vector<Case>{{"not checked yet", false, false, false, false},
                                           {"neither current", true, false, false, true},
                                           {"ChatGPT current", true, false, true, false},
                                           {"Claude current", true, true, false, false}}) {
        clients.check_done = c.checked;
        clients.busy = !c.checked;  // a check in flight: no second one starts
        clients.client_status[0].current = c.claude;
        clients.client_status[1].current = c.chatgpt;
        // The state was written directly and not through a click, so a frame has to be requested
        // and drawn before find can see the outcome.
        w.app().shell.redraw();
        w.window.draw();
        EXPECT_EQ(w.window.find("agents-connect-hint") != nullptr, c.hint) << c.name;
    }
    // None of the four cases may have queued another check.
    EXPECT_EQ(w.harness.manual.pending_work(), 0u);
    // The last case left Claude current. Clearing it returns to "neither current" with the check
    // still done, so the hint is back for the picture and the click.
    clients.client_status[0].current = false;
    w.app().shell.redraw();
    ASSERT_TRUE(w.window.find("agents-connect-hint")) << w.text_of("agents-page");
    w.keep_png("agents-connect-hint-light");
    w.window.click("agents-link");
    EXPECT_EQ(w.app().section, Section::settings(SettingsPage::Assistants));
    // In demo mode the check also counts as done, yet the hint stays away.
    AgentsWindow demo(store_with(), true, true);
    EXPECT_TRUE(demo.app().settings.ai_clients.check_done);
    EXPECT_FALSE(demo.window.find("agents-connect-hint"));
}

TEST(AgentsPage, TheAccessCardShowsEachStateOfThePolicy) {
    // until is an offset from now, and without a value the policy has no end. accounts without a
    // value means every mailbox, including later ones, while an empty set means none.
    struct Case {
        const char* name;
        AgentAccessMode mode;
        std::optional<std::chrono::minutes> until;  // from now
        std::optional<std::set<std::string>> accounts;
        bool saving;
        std::string state;
        bool revoke_button;
        std::string scope;
    };
    // A timed policy counts as on only with an end still ahead: 90 minutes ahead is on, one minute
    // ago or no end at all is off. The id "gone" matches no stored mailbox, so {"a", "gone"}
    // counts as 1 of 2. Saving changes the label but leaves the revoke button in place. The saving
    // case must stay last, since the clicks after the loop depend on it.
    const std::vector<Case> cases{
        {"off", AgentAccessMode::off, {}, {}, false, "Spento", false, "anche quelle che aggiungerai"},
        {"timed, running", AgentAccessMode::timed, 90min, {}, false, "Acceso fino a", true, "anche quelle"},
        {"timed, over", AgentAccessMode::timed, -1min, {}, false, "Spento", false, "anche quelle"},
        {"timed without an end", AgentAccessMode::timed, {}, {}, false, "Spento", false, "anche quelle"},
        {"always, one mailbox", AgentAccessMode::always, {}, std::set<std::string>{"a", "gone"}, false,
         "Sempre acceso", true, "Caselle visibili: 1 su 2."},
        {"saving", AgentAccessMode::always, {}, std::set<std::string>{}, true, "Aggiornamento in corso…", true,
         "Caselle visibili: 0 su 2."},
    };
    for (const bool dark : {false, true}) {
        AgentsWindow w(store_with(), dark);
        // The cases share one window. Each builds a new policy and sets policy_saving again, so
        // nothing carries over from the case before.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            AgentAccessPolicy policy;
            policy.mode = c.mode;
            // The end is taken from the executor's clock, the same one the expected label is
            // computed with below.
            if (c.until) policy.until = w.app().executor.utc_now() + *c.until;
            policy.allowedAccountIds = c.accounts;
            w.app().agent_policy = policy;
            w.app().agents.policy_saving = c.saving;
            w.app().shell.redraw();
            const std::string state = w.text_of("access-state");
            EXPECT_TRUE(state.starts_with(c.state)) << state;
            // Only the running grant gets here. Its end depends on the clock, so the table holds
            // just the start of the label and the full text is compared with timed_grant_label.
            if (c.mode == AgentAccessMode::timed && c.revoke_button) {
                EXPECT_EQ(state, timed_grant_label(*policy.until, w.app().executor.utc_now()));
            }
            EXPECT_EQ(w.window.find("access-off") != nullptr, c.revoke_button);
            EXPECT_TRUE(contains(w.text_of("access-scope"), c.scope)) << w.text_of("access-scope");
            EXPECT_TRUE(contains(w.text_of("access-card"),
                                 c.revoke_button ? "leggono le caselle consentite" : "non vedono la posta"));
            // name is a const char*, so one side becomes a std::string to compare the text and not
            // the pointers.
            if (c.name == std::string("always, one mailbox")) w.keep_png(dark ? "agents-access-always-dark" : "agents-access-always-light");
        }
        // While saving no button of the card does anything.
        for (const char* id : {"access-15", "access-60", "access-tonight", "access-always", "access-off"}) w.window.click(id);
        // The last case left policy_saving set and the mode at always. The five clicks must
        // neither queue a job nor change that mode.
        EXPECT_EQ(w.harness.manual.pending_work(), 0u);
        EXPECT_EQ(w.app().agent_policy.mode, AgentAccessMode::always);
    }
}

TEST(AgentsPage, AGrantClickedOnTheCardEndsByTheClockAlone) {
    AgentsWindow w(store_with());
    // The click only starts the save: the card shows the updating text until settle lets the job
    // finish, and after that the policy carries its end in until.
    w.window.click("access-15");
    EXPECT_EQ(w.text_of("access-state"), "Aggiornamento in corso…");
    w.harness.settle();
    w.window.draw();
    const UtcTime until = *w.app().agent_policy.until;
    EXPECT_EQ(w.text_of("access-state"), timed_grant_label(until, w.app().executor.utc_now()));
    EXPECT_TRUE(w.window.find("access-off"));
    w.keep_png("agents-access-timed-light");
    // Moves the harness clock by the whole length of the grant, with no click and no new policy,
    // so only the comparison with until can turn the label to "Spento".
    w.harness.manual.advance(15min);
    w.app().shell.redraw();  // the next frame, whatever brings it
    EXPECT_EQ(w.text_of("access-state"), "Spento");
    EXPECT_FALSE(w.window.find("access-off"));
    EXPECT_EQ(w.app().agent_policy.mode, AgentAccessMode::timed);  // nothing was written at the end
    // An ended grant offers no revoke button, so access is switched on again before access-off can
    // be clicked.
    w.window.click("access-always");
    w.harness.settle();
    w.window.click("access-off");
    w.harness.settle();
    EXPECT_EQ(w.app().agent_policy.mode, AgentAccessMode::off);
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "Accesso revocato per tutte le app.");
}

TEST(AgentsPage, ProposedDraftsAreListedWithTheirDecisions) {
    const std::string long_subject(180, 'x');
    // The first three are listed, with ages of 1, 90 and 3000 minutes giving the order d1, d2, d3.
    // d2 gathers the odd input: an account that isn't stored, a subject of spaces only, and an
    // agent name that starts with a right-to-left override. The last three must stay out: two for
    // their status, and "own" for its agent "Tu", as it is otherwise made like d1.
    std::vector<AgentDraft> drafts{
        sample_draft("d1", "a", "Re: Preventivo nuovo sito e logo " + long_subject, "claude-code", 1min),
        sample_draft("d2", "sparito", "   ", "\u202Eedoc-edualc", 90min, DraftStatus::opened),
        sample_draft("d3", "b", "Fattura", "chatgpt", 3000min),
        sample_draft("gone", "a", "Scartata", "claude", 1min, DraftStatus::discarded),
        sample_draft("sent", "a", "Inviata", "claude", 1min, DraftStatus::sent),
        sample_draft("own", "a", "Mia", "Tu", 1min),
    };
    for (const bool dark : {false, true}) {
        AgentsWindow w(store_with(drafts), dark);
        ASSERT_TRUE(w.window.find("agents-drafts"));
        EXPECT_FALSE(w.window.find("agents-drafts-empty"));
        EXPECT_TRUE(contains(w.text_of("agents-page"), "Bozze proposte"));
        // d2 has already been opened, and still offers both decisions.
        for (const char* id : {"d1", "d2", "d3"}) {
            EXPECT_TRUE(w.window.find(std::string("agents-draft-") + id)) << id;
            EXPECT_TRUE(w.window.find(std::string("agents-discard-") + id)) << id;
            EXPECT_TRUE(w.window.find(std::string("agents-review-") + id)) << id;
        }
        for (const char* id : {"gone", "sent", "own"}) EXPECT_FALSE(w.window.find(std::string("agents-draft-") + id)) << id;
        // Newest first; every card but the last ends with a line.
        EXPECT_LT(w.window.bounds("agents-draft-d1")->top(), w.window.bounds("agents-draft-d2")->top());
        EXPECT_LT(w.window.bounds("agents-draft-d2")->top(), w.window.bounds("agents-draft-d3")->top());
        // The dividers share one id, so they are counted by walking the whole subtree instead of
        // with find. The lambda calls itself, hence the std::function, and empty child slots are
        // skipped.
        std::size_t lines = 0;
        std::function<void(qui::Element&)> walk = [&](qui::Element& e) {
            if (e.element_id() == "agents-divider") ++lines;
            for (auto& child : e.child_elements())
                if (child) walk(*child);
        };
        walk(*w.window.find("agents-drafts"));
        // Three cards give two lines, none under the last.
        EXPECT_EQ(lines, 2u);
        const std::string second = w.text_of("agents-draft-d2");
        // A subject made only of spaces is treated like a missing one.
        EXPECT_TRUE(contains(second, "(nessun oggetto)")) << second;
        // The agent's own name, isolated and stripped of the override that would reverse the line.
        EXPECT_TRUE(contains(second, "da \u2068edoc-edualc\u2069 · ")) << second;
        EXPECT_FALSE(contains(second, "\u202E"));
        EXPECT_FALSE(contains(second, "Casella"));  // no account badge for an unknown account
        EXPECT_TRUE(contains(w.text_of("agents-draft-d1"), "Casella a"));
        // text_of puts a bar between separate pieces of text, so this fixes the order of the
        // byline: recipient, then agent, then time.
        EXPECT_TRUE(contains(w.text_of("agents-draft-d1"), "A| luca@esempio.it| · da \u2068claude-code\u2069 · "));
        // The buttons keep their width beside a long subject.
        EXPECT_GT(w.window.bounds("agents-review-d1")->width(), 80);
        w.keep_png(dark ? "agents-drafts-dark" : "agents-drafts-light");
    }
}

// Long recipients are what a narrow card shortens: the agent's name and the
// time stay whole and the line stays inside its card, at the common and the
// smallest window widths.
TEST(AgentsPage, TheBylineShortensTheRecipientsBeforeTheAgentAndTheTime) {
    AgentDraft draft = sample_draft("long", "a", "Re: Preventivo nuovo sito e logo", "claude-code", 1min);
    draft.to = "Marco Bellandi <marco.bellandi@studio-bellandi-architettura.it>, "
               "Giulia Neri <giulia.neri@studio-bellandi-architettura.it>";
    // An element that is not text, or has not been shaped yet, counts as not truncated. The false
    // result expected for the agent's part is therefore backed by checks on its text and its right
    // edge.
    const auto truncated = [](const qui::Element* element) {
        const auto* text = dynamic_cast<const qui::Text*>(element);
        return text && text->shaped() && text->shaped()->truncated();
    };
    for (const QSize size : {QSize(1440, 900), QSize(1080, 640)}) {
        SCOPED_TRACE(size.width());
        AgentsWindow w(store_with({draft}));
        w.window.window().resize(size);
        // The new size reaches the shaped text and the bounds only with a frame, so draw comes
        // before they are read.
        w.window.draw();
        const qui::Element* to = w.window.find("agents-byline-to-long");
        const qui::Element* by = w.window.find("agents-byline-by-long");
        ASSERT_TRUE(to && by);
        EXPECT_TRUE(truncated(to));
        EXPECT_FALSE(truncated(by));
        EXPECT_TRUE(w.text_of("agents-byline-by-long").starts_with(" · da \u2068claude-code\u2069 · ")) << w.text_of("agents-byline-by-long");
        // Half a pixel of tolerance absorbs fractional text widths.
        EXPECT_LE(by->bounds().right(), w.window.bounds("agents-byline-long")->right() + 0.5);
        EXPECT_LT(w.window.bounds("agents-byline-long")->right(), w.window.bounds("agents-discard-long")->left());
        w.keep_png("agents-draft-long-byline-" + std::to_string(size.width()));
    }
}

TEST(AgentsPage, ReviewOpensAComposerAndDiscardRemovesTheDraft) {
    AgentsWindow w(store_with({sample_draft("d1", "a", "Uno", "claude", 1min),
                               sample_draft("d2", "a", "Due", "claude", 2min, DraftStatus::opened)}));
    // Reads the status from the store and not from the window. A missing id yields sent, which no
    // check in this test expects, so a lost row fails instead of passing unnoticed.
    auto status_of = [&](const std::string& id) {
        const std::vector<AgentDraft> stored = w.harness.store->load_agent_drafts(std::nullopt).value();
        for (const AgentDraft& d : stored)
            if (d.id == id) return d.status;
        return DraftStatus::sent;
    };
    // The composer and the opened status are both there right after the click, before any settle.
    w.window.click("agents-review-d1");
    ASSERT_EQ(w.harness.composers.size(), 1u);
    EXPECT_EQ(w.harness.composers[0].kind, ComposerKind::Draft);
    EXPECT_EQ(w.harness.composers[0].draft_id, "d1");
    EXPECT_EQ(status_of("d1"), DraftStatus::opened);
    // d2 was opened before the test began; reviewing it again still gives a second composer and
    // leaves its status alone.
    w.window.click("agents-review-d2");
    ASSERT_EQ(w.harness.composers.size(), 2u);
    EXPECT_EQ(w.harness.composers[1].draft_id, "d2");
    EXPECT_EQ(status_of("d2"), DraftStatus::opened);
    // Nothing reaches the outbox until the user sends from the composer.
    EXPECT_TRUE(w.harness.store->load_outbox().value().empty());
    // Lets the page pick up the stored change before the next frame, so the check below sees the
    // list as it is after the review.
    w.harness.settle();
    w.window.draw();
    EXPECT_TRUE(w.window.find("agents-draft-d1"));  // an opened draft stays listed
    w.window.click("agents-discard-d1");
    // Discarding keeps the row and changes its status; the card goes away once the page has caught
    // up.
    EXPECT_EQ(status_of("d1"), DraftStatus::discarded);
    w.harness.settle();
    w.window.draw();
    EXPECT_FALSE(w.window.find("agents-draft-d1"));
    EXPECT_TRUE(w.window.find("agents-draft-d2"));
}

TEST(AgentsPage, ARefusedDiscardShowsTheStoreErrorAndKeepsTheDraft) {
    AgentsWindow w(store_with({sample_draft("d1", "a", "Uno", "claude", 1min)}));
    // The triggers are added after the window is built, because the draft itself had to be stored
    // first. Both INSERT and UPDATE are refused, so the write fails whichever way the store makes
    // it, and the trigger's text comes back in the error.
    ASSERT_TRUE(StoreProbe::with_connection(*w.harness.store, [](sql::Connection& c) -> Result<void> {
        for (const char* when : {"INSERT", "UPDATE"}) {
            auto made = c.run(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                                  " ON agentDraft BEGIN SELECT RAISE(ABORT, 'disco pieno'); END",
                              {});
            if (!made) return made;
        }
        return {};
    }));
    w.window.click("agents-discard-d1");
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->kind, ToastKind::Error);
    EXPECT_TRUE(contains(w.app().toast->text, "disco pieno")) << w.app().toast->text;
    // Settling and drawing again shows that the card stays after a refresh too, not just in the
    // frame that was already there.
    w.harness.settle();
    w.window.draw();
    EXPECT_TRUE(w.window.find("agents-draft-d1"));
}

TEST(AgentsPage, TheLogShowsTheNewest20OncePerRevision) {
    const UtcTime start = utc_now() - 30h;
    std::vector<AgentAuditEntry> audit;
    // Entries are one minute apart and the even ones are allowed, so tool_24 is the newest and
    // reads "OK".
    for (int i = 0; i < 25; ++i)
        audit.push_back(request("tool_" + std::to_string(i), i % 2 == 0, start + std::chrono::minutes(i)));
    // The newest entry gets the overlong summary, which puts it in row 0, where the width is
    // checked below.
    audit.back().summary = "claude: " + std::string(400, 'y');
    AgentsWindow w(store_with({}, audit));
    for (int row = 0; row < 20; ++row) {
        const std::string text = w.text_of("agents-log-row-" + std::to_string(row));
        // Row 0 shows entry 24 and row 19 shows entry 5; entries 0 to 4 fall outside the limit of
        // 20.
        const int i = 24 - row;
        EXPECT_TRUE(text.starts_with(i % 2 == 0 ? "OK|tool_" : "Negato|tool_")) << text;
        // The closing bar makes the whole tool name match and not just its beginning.
        EXPECT_TRUE(contains(text, "tool_" + std::to_string(i) + "|")) << text;
        EXPECT_TRUE(text.ends_with(local_time_label(audit[static_cast<std::size_t>(i)].at))) << text;
    }
    EXPECT_FALSE(w.window.find("agents-log-row-20"));
    // A long summary is cut; the tool name and the time keep their width.
    const auto row = *w.window.bounds("agents-log-row-0");
    EXPECT_LE(row.right(), w.window.bounds("agents-log")->right());
    w.keep_png("agents-log-light");
    // Written straight to the store, so the page doesn't know of it: the row stays as it was until
    // reload.
    ASSERT_TRUE(w.harness.store->begin_agent_audit(request("list_accounts", true, utc_now())));
    EXPECT_FALSE(contains(w.text_of("agents-log-row-0"), "list_accounts"));
    w.reload();
    EXPECT_TRUE(contains(w.text_of("agents-log-row-0"), "list_accounts"));
}

// A grant that ends on a later day says which: "domani", or the date.
TEST(AgentsPage, AGrantEndingOnALaterDayShowsTheDay) {
    // The test runs in Europe/Rome: 08:05 UTC is 09:05 there in December.
    const UtcTime now = UtcTime(date::sys_days(date::year(2026) / 12 / 14) + 8h + 5min);
    struct Case {
        std::chrono::minutes ahead;
        const char* label;
    };
    // From 09:05, 14h54 still ends today at 23:59 and one minute more is already "domani". The
    // choice goes by calendar day and not by hours elapsed: 45h is less than two full days but
    // ends on the 16th, so it gets a date. 400 days cross into 2028 and show the year.
    const Case cases[] = {
        {90min, "Acceso fino alle 10:35"},
        {14h + 54min, "Acceso fino alle 23:59"},
        {14h + 55min, "Acceso fino a domani alle 00:00"},
        {45h, "Acceso fino a 16 dic 2026, 06:05"},
        {24h * 400, "Acceso fino a 18 gen 2028, 09:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(timed_grant_label(now + c.ahead, now), c.label) << c.ahead.count();
}

TEST(AgentsPage, LogTimesAreLocalWithTwoDigitYears) {
    // The test runs in Europe/Rome: 08:05 UTC is 09:05 there in December.
    const UtcTime at = UtcTime(date::sys_days(date::year(2026) / 12 / 14) + std::chrono::hours(8) + std::chrono::minutes(5));
    EXPECT_EQ(local_time_label(at), "14/12/26, 09:05");
    // The same instant must read the same in a drawn row, where the time comes last.
    AgentsWindow w(store_with({}, {request("list_messages", false, at)}));
    EXPECT_TRUE(w.text_of("agents-log-row-0").ends_with("14/12/26, 09:05"));
}

}  // namespace
}  // namespace quillery::test
