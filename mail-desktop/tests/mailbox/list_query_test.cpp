/*
 * Checks the query that fills the mailbox list, first as a plain function and then through the
 * application. The fixture fills an in-memory archive with six messages in two accounts, and the
 * first tests call run_list_query directly on inputs built from it. The later ones go through
 * refresh_list_query, whose work waits in the harness until the test lets it run. That gap is what
 * they use: they ask for another view or raise the data revision in between, then look at which
 * result reached the list.
 */
#include "mailbox/list_query.h"
#include "view_harness.h"

#include <gtest/gtest.h>

#include <set>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

struct StoreFixture {
    MailArchive store = memory_store();
    Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    Folder sent = sample_folder("a", "Sent", FolderRole::sent);
    Folder trash = sample_folder("a", "Trash", FolderRole::trash);
    Folder drafts = sample_folder("a", "Drafts", FolderRole::drafts);
    Folder inbox_b = sample_folder("b", "INBOX", FolderRole::inbox);
    // Read once, so that ages and draft times count from the same instant: a draft dated now -
    // 60min ties exactly with the message "bozza".
    UtcTime now = utc_now();

    MailMessage message(const Folder& folder, int uid, std::string subject, std::chrono::minutes age) {
        MailMessage m = sample_message(folder, uid, std::move(subject));
        m.date = now - age;
        // The line break is there for the preview test, which expects it to come out as a space.
        m.snippet = "testo di\n" + m.subject;
        return m;
    }

    // The members above are initialised before this body runs, so message() can already use the
    // folders and now. Ages grow with the uid, so a newest-first list comes out in uid order.
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    StoreFixture() {
        EXPECT_TRUE(store.upsert_account(sample_account("a", 0)));
        EXPECT_TRUE(store.upsert_account(sample_account("b", 1)));
        EXPECT_TRUE(store.upsert_folders({inbox, sent, trash, drafts, inbox_b}));
        EXPECT_TRUE(store.upsert_messages({message(inbox, 1, "alpha beta", 10min), message(inbox, 2, "gamma 100%", 20min),
                                           message(sent, 3, "alpha inviata", 30min), message(trash, 4, "alpha cestino", 40min),
                                           message(inbox_b, 5, "delta", 50min), message(drafts, 6, "bozza", 60min)}));
    }

    // Builds the plain case. Tests that need drafts, accounts or a saved filter set them on the
    // returned value before running it.
    ListQueryInput input(ListSource source, MessageFilter criteria = {}) const {
        ListQueryKey key;
        key.source = std::move(source);
        key.criteria = std::move(criteria);
        return ListQueryInput{key, {}, std::nullopt, store, false};
    }
};

// Reads the messages only: agent drafts in the same model are kept in a separate list and do not
// show up here.
std::vector<std::string> subjects(const MailboxListModel& model) {
    std::vector<std::string> out;
    for (const MailMessage& m : model.messages) out.push_back(m.subject);
    return out;
}

TEST(ListQuery, EachSourceReadsItsMessages) {
    StoreFixture f;
    using S = std::vector<std::string>;
    EXPECT_EQ(subjects(run_list_query(f.input(ListSource::mailbox(MailboxScope::unified(FolderRole::inbox))))),
              (S{"alpha beta", "gamma 100%", "delta"}));
    EXPECT_EQ(subjects(run_list_query(f.input(ListSource::with_id(ListSource::Kind::Account, "a")))),
              (S{"alpha beta", "gamma 100%"}));
    EXPECT_EQ(subjects(run_list_query(f.input(ListSource::with_id(ListSource::Kind::Folder, f.trash.id)))),
              (S{"alpha cestino"}));
    // A search covers every folder, trash included.
    EXPECT_EQ(subjects(run_list_query(f.input(ListSource::search("alpha")))),
              (S{"alpha beta", "alpha inviata", "alpha cestino"}));
    // A saved filter that no longer exists lists nothing.
    EXPECT_TRUE(run_list_query(f.input(ListSource::with_id(ListSource::Kind::Filter, "gone"))).rows.empty());
    // A saved filter without folder leaves trash and junk out.
    ListQueryInput saved = f.input(ListSource::with_id(ListSource::Kind::Filter, "f"));
    saved.saved_filter = SavedFilter{"f", "Alpha", {}, std::nullopt, {}};
    // The condition travels in the key's criteria. "alpha cestino" meets it too, so its absence
    // below comes from its folder alone.
    saved.key.criteria.subject = "alpha";
    EXPECT_EQ(subjects(run_list_query(saved)), (S{"alpha beta", "alpha inviata"}));
}

TEST(ListQuery, SearchCombinesWithTheListsOwnCriteriaAndPreviewsAreOneLine) {
    StoreFixture f;
    MessageFilter criteria;
    criteria.words = "beta";
    // The search alone finds three messages and the criteria narrow them to one, so the two
    // conditions must both hold.
    const MailboxListModel model = run_list_query(f.input(ListSource::search("alpha"), criteria));
    ASSERT_EQ(subjects(model), std::vector<std::string>{"alpha beta"});
    EXPECT_EQ(*model.previews[0], "testo di alpha beta");
}

TEST(ListQuery, HostileTypedTextNeitherFailsNorWidensTheMatch) {
    StoreFixture f;
    const std::vector<std::string> searches{"\"", "*", "NEAR(", "'", "%", "_", "\\", "(", ")", "-", "alpha\"",
                                            "alpha*", "NEAR(alpha", "'alpha", "al%pha", "alph_", "\\alpha", "(alpha",
                                            "-alpha", "alpha OR gamma", "alpha) OR (gamma"};
    for (const std::string& text : searches) {
        // Stderr is captured around the query because an empty list alone cannot tell a failed
        // query from one that matched nothing.
        testing::internal::CaptureStderr();
        const MailboxListModel model = run_list_query(f.input(ListSource::search(text)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << text;
        // Finding nothing is accepted; what is found must contain "alpha". So "alpha OR gamma"
        // must not be read as an operator that brings in "gamma 100%", nor may "*" or "%" list the
        // whole archive.
        for (const MailMessage& m : model.messages)
            EXPECT_NE(m.subject.find("alpha"), std::string::npos) << text << " matched " << m.subject;
    }
    // % and _ are wildcards in an SQL LIKE pattern. Taken as such, "%" would match whatever the
    // sender is, so the inbox list must stay empty.
    for (const char* from : {"%", "_", "\\", "'", "\"", "%esempio%"}) {
        MessageFilter criteria;
        criteria.from = from;
        testing::internal::CaptureStderr();
        const MailboxListModel model = run_list_query(f.input(ListSource::mailbox(MailboxScope::unified(FolderRole::inbox)), criteria));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << from;
        EXPECT_TRUE(model.messages.empty()) << from;
    }
}

TEST(ListQuery, AgentDraftsJoinTheDraftsViewByTimeWithTiesToTheDraft) {
    StoreFixture f;
    ListQueryInput input = f.input(ListSource::mailbox(MailboxScope::unified(FolderRole::drafts)));
    // Dated exactly as the message "bozza", 60 minutes ago, to show that the draft goes first on
    // equal times.
    AgentDraft tie{"d1", "a", "", "", "Pari", "", std::nullopt, "agente", f.now - 60min, DraftStatus::pending, std::nullopt};
    AgentDraft newer{"d2", "a", "", "", "Nuova", "", std::nullopt, "agente", f.now, DraftStatus::pending, std::nullopt};
    AgentDraft other{"d3", "b", "", "", "Altra", "", std::nullopt, "agente", f.now, DraftStatus::pending, std::nullopt};
    input.drafts = {tie, newer, other};
    // Narrowing to account a drops d3, which is as recent as d2 but belongs to b.
    input.key.accounts = {"a"};
    const MailboxListModel model = run_list_query(input);
    ASSERT_EQ(model.rows.size(), 3u);
    // A row holds a kind and an index into the list of that kind, so drafts and messages can be
    // mixed by time without being copied into one list.
    EXPECT_EQ(model.drafts[model.rows[0].index].id, "d2");
    EXPECT_EQ(model.drafts[model.rows[1].index].id, "d1");
    EXPECT_EQ(model.rows[2].kind, MailboxRow::Kind::Message);
    // With the flagged criterion set, the drafts leave the result.
    input.key.criteria.flagged = true;
    EXPECT_TRUE(run_list_query(input).drafts.empty());
}

TEST(ListQuery, AResultIsInstalledOnlyWhileItIsTheLatestRequestAtTheSameRevision) {
    StoreFixture f;
    ViewHarness h(false, f.store);
    h.settle();
    const ListSource inbox = ListSource::mailbox(MailboxScope::unified(FolderRole::inbox));
    const ListSource sent = ListSource::mailbox(MailboxScope::unified(FolderRole::sent));
    refresh_list_query(h.app->mailbox, *h.app, inbox);
    refresh_list_query(h.app->mailbox, *h.app, sent);  // a quick second change of view
    // Neither query has run yet: the list is empty because the view changed, not because a result
    // came in.
    EXPECT_TRUE(h.app->mailbox.list_model->rows.empty());
    // Both requests run here, but only the second one's result may reach the list.
    h.manual.run_all();
    EXPECT_EQ(subjects(*h.app->mailbox.list_model), std::vector<std::string>{"alpha inviata"});

    refresh_list_query(h.app->mailbox, *h.app, inbox);
    // The result belongs to the older revision, so it is dropped and the list stays as the change
    // of view left it, empty. Asking again at the new revision brings the three inbox messages.
    ++h.app->data_revision;  // a reload landed while the query ran
    h.manual.run_all();
    EXPECT_TRUE(h.app->mailbox.list_model->rows.empty());
    refresh_list_query(h.app->mailbox, *h.app, inbox);
    h.manual.run_all();
    EXPECT_EQ(h.app->mailbox.list_model->rows.size(), 3u);

    // Same view, new data: no emptying in between, hidden messages stay out.
    h.app->hidden_ids.insert(f.inbox.id + "|1");
    ++h.app->data_revision;
    refresh_list_query(h.app->mailbox, *h.app, inbox);
    EXPECT_EQ(h.app->mailbox.list_model->rows.size(), 3u);
    h.manual.run_all();
    EXPECT_EQ(subjects(*h.app->mailbox.list_model), (std::vector<std::string>{"gamma 100%", "delta"}));
}

TEST(ListQuery, ChangingTheViewEmptiesTheListAndItsSelectionAtOnce) {
    StoreFixture f;
    ViewHarness h(false, f.store);
    h.settle();
    const ListSource inbox = ListSource::mailbox(MailboxScope::unified(FolderRole::inbox));
    refresh_list_query(h.app->mailbox, *h.app, inbox);
    h.manual.run_all();
    select_only(h.app->mailbox.selection, f.inbox.id + "|1");
    // The source stays the same and only a criterion changes, which counts as a change of view
    // too. The queued work is not run afterwards, so what the checks below see was done by the
    // request itself.
    h.app->mailbox.filter.read = FilterReadState::unread;
    refresh_list_query(h.app->mailbox, *h.app, inbox);
    EXPECT_TRUE(h.app->mailbox.list_model->rows.empty());
    EXPECT_TRUE(h.app->mailbox.selection.selected_ids.empty());
}

// The drafts count counts the user's own saved drafts, so the drafts view
// lists them, beside the agents' ones and the drafts folder's messages.
TEST(ListQuery, TheDraftsViewListsEveryDraftTheDraftsCountCounts) {
    StoreFixture f;
    auto draft = [&](std::string id, std::string agent, DraftStatus status) {
        return AgentDraft{id, "a", "", "", "Bozza " + id, "", std::nullopt, std::move(agent), f.now, status, std::nullopt};
    };
    for (const AgentDraft& d : {draft("mia", "Tu", DraftStatus::pending), draft("aperta", "Tu", DraftStatus::opened),
                                draft("agente", "Agente", DraftStatus::pending), draft("buttata", "Tu", DraftStatus::discarded)})
        ASSERT_TRUE(f.store.upsert_agent_draft(d));
    ViewHarness shell(false, f.store);
    shell.settle();
    AppParts& app = *shell.app;
    // "mia" and "aperta": the discarded draft and the agent's one are not counted as the user's
    // own.
    ASSERT_EQ(app.own_drafts.size(), 2u);
    refresh_list_query(app.mailbox, app, ListSource::mailbox(MailboxScope::unified(FolderRole::drafts)));
    shell.settle();
    // A set, since the drafts all carry the same time and their order is not what is checked here.
    std::set<std::string> listed;
    for (const AgentDraft& d : app.mailbox.list_model->drafts) listed.insert(d.id);
    EXPECT_EQ(listed, (std::set<std::string>{"mia", "aperta", "agente"}));
    EXPECT_EQ(subjects(*app.mailbox.list_model), std::vector<std::string>{"bozza"});
}

}  // namespace
}  // namespace quillery::test
