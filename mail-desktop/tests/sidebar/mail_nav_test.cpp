/*
 * Drives the sidebar in mail mode and checks which rows it draws, their order and counts, and
 * where clicks and arrow keys lead. Rows are addressed by element id, and text_of joins the texts
 * in a row with "|", so "To-do|1" is a label followed by its count. A click's effect on the
 * section is read at once, but the tests draw again before looking for rows that should have come
 * or gone. What a test writes straight to the store reaches the rows through reload_data() and
 * settle().
 */
#include "sidebar/mail_nav.h"
#include "sidebar/nav_row.h"

#include "focus_walk.h"
#include "input/text_input.h"
#include "mailbox/mailbox_state.h"
#include "qui/platform_input.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(MailNav, RowsShowTheSeededCountsAndNamesInTheirGroups) {
    SidebarWindow w;
    // The expected texts follow from seeded_store(): 1000 unread inbox mails pass the limit and
    // read "999+", three labelled mails give "Clienti|3", and a row with nothing to count has no
    // second part. The filter stored with a name of three spaces gets a substitute name. Account
    // rows begin with a short text of two letters.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"nav-home", "Home"},
        {"nav-tasks", "To-do|1"},
        {"nav-inbox", "In arrivo|999+"},
        {"nav-awaiting", "Da rispondere|500"},  // the awaiting-reply list stops at 500
        {"nav-drafts", "Bozze"},
        {"nav-filter-f1", "Filtro senza nome"},
        {"nav-new-filter", "Nuovo filtro"},
        {"nav-label-l1", "Clienti|3"},
        {"nav-label-l2", "Fatture"},
        {"nav-new-label", "Nuova etichetta"},
        {"account-a1", "CA|Casella a1|999+"},
        {"account-a2", "CC|Casella con un nome davvero molto lungo che non entra"},
        {"nav-add-account", "Aggiungi casella"},
        {"nav-style", "Stile di scrittura"},
        {"nav-agents", "Agenti"},
    };
    for (const auto& [id, text] : rows) EXPECT_EQ(w.text_of(id), text) << id;
    // Nothing waits to be sent and the outbox page is not open, so its row is absent. The folder
    // is absent because accounts start folded.
    EXPECT_FALSE(w.window.find("nav-outbox"));
    EXPECT_FALSE(w.window.find("nav-folder-a1|INBOX"));
    // The rows come in their fixed order: each lies below the one before.
    double previous = -1;
    for (const auto& [id, text] : rows) {
        const double top = w.window.bounds(id)->top();
        EXPECT_GT(top, previous) << id;
        previous = top;
    }
}

TEST(MailNav, TheChevronTogglesTheFoldersInRoleOrderAndTheClickAlsoShowsTheAccount) {
    SidebarWindow w;
    w.window.click("account-chevron-a1");
    EXPECT_TRUE(w.app().expanded_accounts.contains("a1"));
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Account, "a1"));
    w.window.draw();
    // seeded_store() adds Sent before Drafts and Trash before Junk, so this sequence can't come
    // from the order of insertion. Progetti has no special role: it comes last, under its own
    // name, with the 4 unread mails the seed gives it.
    const std::vector<std::pair<std::string, std::string>> folders{
        {"nav-folder-a1|INBOX", "In arrivo"}, {"nav-folder-a1|Drafts", "Bozze"},
        {"nav-folder-a1|Sent", "Inviata"},        {"nav-folder-a1|Archive", "Archivio"},
        {"nav-folder-a1|Junk", "Spam"},           {"nav-folder-a1|Trash", "Cestino"},
        {"nav-folder-a1|Progetti", "Progetti|4"}};
    double previous = w.window.bounds("account-a1")->top();
    for (const auto& [id, text] : folders) {
        EXPECT_EQ(w.text_of(id), text) << id;
        EXPECT_GT(w.window.bounds(id)->top(), previous) << id;
        previous = w.window.bounds(id)->top();
    }
    w.window.click("account-a1");  // outside the chevron: no toggle
    EXPECT_TRUE(w.app().expanded_accounts.contains("a1"));
    w.window.click("account-chevron-a1");
    w.window.draw();
    EXPECT_FALSE(w.window.find("nav-folder-a1|INBOX"));
}

TEST(MailNav, ClicksNavigateAndASearchTextLeavesNoRowSelected) {
    SidebarWindow w;
    w.window.click("nav-label-l1");
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Label, "l1"));
    w.window.click("nav-awaiting");
    EXPECT_EQ(w.app().section, Section::mailbox(MailboxScope::awaiting_reply()));
    w.window.draw();
    // The selected flag is recorded when the row is drawn, hence the draw before each look at it.
    EXPECT_EQ(motion_state_for(w.window.window(), "nav-awaiting")->selected, std::optional<bool>(true));
    // No click comes in between: the search text alone has to take the selection off. The flag
    // then holds false rather than being empty, because the row has already been drawn.
    w.app().search_input->set_input_text("preventivo");
    w.window.draw();
    EXPECT_EQ(motion_state_for(w.window.window(), "nav-awaiting")->selected, std::optional<bool>(false));
    w.window.click("nav-new-label");
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(*w.app().sheet, SheetKind::new_label());
}

TEST(MailNav, TheOutboxRowShowsWithItemsOrOnItsOwnPage) {
    SidebarWindow w;
    // The seed leaves the outbox empty, so being on its page is the one thing that can bring the
    // row out here, and the row shows no count.
    w.app().shell.navigate(Section::of(Section::Kind::Outbox));
    w.window.draw();
    EXPECT_EQ(w.text_of("nav-outbox"), "In uscita");
    w.app().shell.navigate(Section::home());
    w.window.draw();
    EXPECT_FALSE(w.window.find("nav-outbox"));
}

// A sent mail whose Sent copy is still kept is listed on the outbox page
// alone: the row leads there while the copy waits, and counts it.
TEST(MailNav, AKeptSentCopyShowsTheOutboxRowUntilItIsFiled) {
    SidebarWindow w;
    const PendingSentCopy copy{"a1", "<kept@esempio.it>", "Preventivo", "luca@esempio.it", utc_now(), std::nullopt,
                               "Subject: Preventivo\r\n\r\nCiao\r\n"};
    ASSERT_TRUE(w.app().store.keep_sent_copy(copy));
    // The copy was written to the store alone; the sidebar learns of it through this reload.
    w.app().shell.reload_data();
    w.harness.settle();
    EXPECT_EQ(w.text_of("nav-outbox"), "In uscita|1");
    w.window.click("nav-outbox");
    EXPECT_EQ(w.app().section.kind, Section::Kind::Outbox);

    ASSERT_TRUE(w.app().store.drop_sent_copy(copy.accountId, copy.messageId));
    // Leaving the outbox page comes first, because on its own page the row shows even with nothing
    // in it.
    w.app().shell.navigate(Section::home());
    w.app().shell.reload_data();
    w.harness.settle();
    EXPECT_FALSE(w.window.find("nav-outbox"));
}

// The Drafts row counts what its list shows: the drafts saved here, those
// an agent proposed and the mail of the drafts folders.
TEST(MailNav, TheDraftsCountIsTheNumberOfRowsItsListShows) {
    SidebarWindow w;
    // Names the same account and path as the Drafts folder already in the seed, so the mail below
    // belongs to an existing folder.
    const Folder drafts = sample_folder("a1", "Drafts", FolderRole::drafts);
    ASSERT_TRUE(w.app().store.upsert_messages({sample_message(drafts, 1, "Bozza dal telefono")}));
    ASSERT_TRUE(w.app().store.recount_folder(drafts.id));
    // Two stored drafts that differ in their agent name, one of them the user's own ("Tu"). With
    // the mail above they make 2 + 1 = 3, the number expected both in the row and in the list.
    for (const char* agent : {"Tu", "Claude"}) {
        AgentDraft draft;
        draft.id = std::string("draft-") + agent;
        draft.accountId = "a1";
        draft.subject = "Preventivo";
        draft.agentName = agent;
        draft.createdAt = utc_now();
        ASSERT_TRUE(w.app().store.upsert_agent_draft(draft));
    }
    w.app().shell.reload_data();
    w.harness.settle();
    EXPECT_EQ(w.text_of("nav-drafts"), "Bozze|3");
    w.window.click("nav-drafts");
    w.harness.settle();
    w.window.draw();
    ASSERT_TRUE(w.app().mailbox.list_model);
    EXPECT_EQ(w.app().mailbox.list_model->rows.size(), 3u);
}

TEST(MailNav, TheNewFilterRowStoresAFilterAndShowsIt) {
    SidebarWindow w;
    w.window.click("nav-new-filter");
    // One filter comes from the seed, so the click makes two, the new one at the end.
    ASSERT_EQ(w.app().saved_filters.size(), 2u);
    EXPECT_EQ(w.app().saved_filters.back().name, "Nuovo filtro");
    EXPECT_EQ(w.app().section.kind, Section::Kind::Filter);
}

// The arrows walk the rows through an account's "Show folders" chevron, a
// stop of its own inside the account's row: Down goes on past it, Up reaches
// the account's row, and the ring follows each stop.
TEST(MailNav, TheArrowsWalkPastAnAccountsChevronBothWays) {
    SidebarWindow w;
    // The callback settles the app and redraws, since focus, ring and rows are read right after a
    // key with no draw in between.
    qui::testing::PlatformInput input(w.window.window(), [&w] {
        w.harness.settle();
        w.window.draw();
    });
    auto at = [&w] { return focused_element_id(w.window.window()); };
    auto ring = [&w] {
        const auto& r = w.window.window().focus_ring();
        // A missing ring yields a text that matches no element id, so a comparison fails with a
        // readable message.
        return r ? r->element_id : std::string("(no ring)");
    };
    // rfind with position 0 matches only at the start, so this asks whether the focused id begins
    // with "nav-". The limit of 40 presses ends the loop if the focus never gets there, and the
    // assertion below then reports it.
    for (int i = 0; i < 40 && at().rfind("nav-", 0) != 0; ++i) input.key("tab");
    ASSERT_EQ(at().rfind("nav-", 0), 0u) << "Tab reached the sidebar's rows";
    for (int i = 0; i < 30 && at() != "account-a1"; ++i) input.key("down");
    ASSERT_EQ(at(), "account-a1");

    const std::vector<std::string> down{"account-chevron-a1", "account-a2", "account-chevron-a2", "nav-add-account"};
    for (const std::string& id : down) {
        input.key("down");
        EXPECT_EQ(at(), id);
        EXPECT_EQ(ring(), id);
    }
    // The walk down ended on nav-add-account, so the first Up lands on the second account's
    // chevron. The list goes on past account-a1 to the row above it, to show that the way out of
    // an account's row is open too.
    const std::vector<std::string> up{"account-chevron-a2", "account-a2", "account-chevron-a1", "account-a1", "nav-new-label"};
    for (const std::string& id : up) {
        input.key("up");
        EXPECT_EQ(at(), id);
        EXPECT_EQ(ring(), id);
    }

    // Shown, the account's folders follow its chevron.
    input.key("down");
    // The first Down led from nav-new-label to account-a1; this one enters its chevron.
    input.key("down");
    ASSERT_EQ(at(), "account-chevron-a1");
    input.key("enter");
    ASSERT_TRUE(w.app().expanded_accounts.contains("a1"));
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Account, "a1")) << "as a click, it shows the account";
    EXPECT_EQ(at(), "account-chevron-a1") << "the focus stays on the chevron the row now draws selected";
    EXPECT_EQ(ring(), "account-chevron-a1");
    input.key("down");
    EXPECT_EQ(at(), "nav-folder-a1|INBOX");
    input.key("up");
    EXPECT_EQ(at(), "account-chevron-a1");
    // The pointer over the row (its hover layer) leaves the focus where it is.
    input.move(w.window.bounds("account-a1")->center());
    EXPECT_EQ(at(), "account-chevron-a1");
    input.key("up");
    EXPECT_EQ(at(), "account-a1");
}

}  // namespace
}  // namespace quillery::test
