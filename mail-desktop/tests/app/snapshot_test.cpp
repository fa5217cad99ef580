/*
 * Checks what load_data_snapshot reads from a store in one pass: accounts, unread counts, drafts,
 * tasks, settings and icon domains. Each test fills an in-memory store, loads it and compares the
 * fields, with no app involved. The last test loads repeatedly with a SnapshotReuse and holds
 * every result against a load without one. Two smaller tests cover the folding of search text and
 * the order of an account's folders.
 */
#include "app/snapshot.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

AgentDraft draft(std::string id, std::string agent, DraftStatus status) {
    AgentDraft d;
    d.id = std::move(id);
    d.agentName = std::move(agent);
    d.status = status;
    d.createdAt = utc_now();
    return d;
}

TEST(Snapshot, EmptyStoreHasNoAccountsAndZeroTotals) {
    MailArchive store = memory_store();
    auto snap = load_data_snapshot(store, 7);
    ASSERT_TRUE(snap) << snap.error().full();
    EXPECT_TRUE(snap->accounts.empty());
    EXPECT_TRUE(snap->unread_by_account.empty());
    EXPECT_EQ(snap->unread_total, 0u);
    // With no policy stored, the default one is used, and its absence is not counted as a setting
    // error.
    EXPECT_EQ(snap->agent_policy, default_agent_policy());
    EXPECT_TRUE(snap->setting_errors.empty());
}

TEST(Snapshot, CountsUnreadInboxPerAccountAndSortsBySortOrder) {
    MailArchive store = memory_store();
    // The sort orders run against the alphabet, so "b" can come first only if they are followed.
    ASSERT_TRUE(store.upsert_account(sample_account("b", 0)));
    ASSERT_TRUE(store.upsert_account(sample_account("a", 1)));
    const Folder inbox = sample_folder("b", "INBOX", FolderRole::inbox);
    const Folder sent = sample_folder("b", "Sent", FolderRole::sent);
    ASSERT_TRUE(store.upsert_folders({inbox, sent}));
    MailMessage read = sample_message(inbox, 2);
    read.isSeen = true;
    // Three messages, one counted: uid 1 is unread in the inbox, 2 has been read, and 3 is unread
    // but lies in the sent folder.
    ASSERT_TRUE(store.upsert_messages({sample_message(inbox, 1), read, sample_message(sent, 3)}));
    auto snap = load_data_snapshot(store, 0);
    ASSERT_TRUE(snap) << snap.error().full();
    ASSERT_EQ(snap->accounts.size(), 2u);
    EXPECT_EQ(snap->accounts[0].id, "b");
    EXPECT_EQ(snap->unread_by_account.at("b"), 1u);
    // An account without mail still has an entry, with zero; at() would throw if it were missing.
    EXPECT_EQ(snap->unread_by_account.at("a"), 0u);
    EXPECT_EQ(snap->unread_total, 1u);
}

TEST(Snapshot, OnlyTheExactAgentNameTuMarksOwnDrafts) {
    MailArchive store = memory_store();
    // The name is compared with its case, so "tu" counts as an agent. Drafts 4 and 5 are sent and
    // discarded and appear in neither list, which leaves 1 as own and 2 and 3 as the agents'.
    for (const AgentDraft& d : {draft("1", "Tu", DraftStatus::pending), draft("2", "tu", DraftStatus::opened),
                                draft("3", "claude-code", DraftStatus::pending), draft("4", "Tu", DraftStatus::sent),
                                draft("5", "claude-code", DraftStatus::discarded)})
        ASSERT_TRUE(store.upsert_agent_draft(d));
    auto snap = load_data_snapshot(store, 7);
    ASSERT_TRUE(snap) << snap.error().full();
    ASSERT_EQ(snap->own_drafts.size(), 1u);
    EXPECT_EQ(snap->own_drafts[0].id, "1");
    std::vector<std::string> agent;
    for (const AgentDraft& d : snap->agent_drafts) agent.push_back(d.id);
    // Sorted here so that the test does not depend on the order of the list.
    std::sort(agent.begin(), agent.end());
    EXPECT_EQ(agent, (std::vector<std::string>{"2", "3"}));
}

TEST(Snapshot, UnreadableSettingsReadAsDefaultsAndKeepTheirText) {
    MailArchive store = memory_store();
    ASSERT_TRUE(store.upsert_account(sample_account("a")));
    ASSERT_TRUE(store.set_setting("agent.policy", std::string("{not json")));
    ASSERT_TRUE(store.set_setting("mail.savedFilters", std::string("[{\"broken\":")));
    auto snap = load_data_snapshot(store, 7);
    ASSERT_TRUE(snap) << snap.error().full();
    EXPECT_EQ(snap->accounts.size(), 1u);
    EXPECT_EQ(snap->agent_policy, default_agent_policy());
    EXPECT_TRUE(snap->saved_filters.empty());
    // One error per unreadable key, policy first; neither stops the rest of the load, as the
    // account above shows.
    ASSERT_EQ(snap->setting_errors.size(), 2u);
    EXPECT_EQ(snap->setting_errors[0].key, "agent.policy");
    EXPECT_EQ(snap->setting_errors[1].key, "mail.savedFilters");
    // Loading must not write the default back, or the user's filters would be lost for good.
    EXPECT_EQ(store.get_setting("mail.savedFilters").value(), std::optional<std::string>("[{\"broken\":"));
}

TEST(Snapshot, SearchFoldLowersAndFoldsTheListedLettersOnly) {
    EXPECT_EQ(search_fold("Perché ÀNCORA"), "perche ancora");
    // This letter is lowered but keeps its stroke: it is not among those reduced to a plain one.
    EXPECT_EQ(search_fold("Øre"), "øre");
    EXPECT_EQ(search_fold("çñü"), "cnu");
    EXPECT_EQ(search_fold(""), "");
}

TEST(Snapshot, AccountFoldersFollowTheRoleRanks) {
    std::vector<Folder> folders{sample_folder("a", "Trash", FolderRole::trash), sample_folder("a", "Sent", FolderRole::sent),
                                sample_folder("b", "INBOX", FolderRole::inbox), sample_folder("a", "Junk", FolderRole::junk),
                                sample_folder("a", "Drafts", FolderRole::drafts), sample_folder("a", "X", FolderRole::other),
                                sample_folder("a", "INBOX", FolderRole::inbox)};
    std::vector<std::string> paths;
    for (const Folder& f : account_folders(folders, "a")) paths.push_back(f.path);
    // The other account's inbox is left out, and a folder without a special role comes last.
    EXPECT_EQ(paths, (std::vector<std::string>{"INBOX", "Drafts", "Sent", "Junk", "Trash", "X"}));
}

// A load after a job keeps what the last load read; after the store changed
// it must still equal a first load.
TEST(Snapshot, ALoadAfterChangesEqualsAFirstLoad) {
    MailArchive store = memory_store();
    ASSERT_TRUE(store.upsert_account(sample_account("a", 0)));
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    const Folder sent = sample_folder("a", "Sent", FolderRole::sent);
    ASSERT_TRUE(store.upsert_folders({inbox, sent}));
    const auto sent_to = [&](std::int64_t uid, const std::string& address) {
        MailMessage m = sample_message(sent, uid);
        m.toList = {make_mail_address(std::nullopt, address)};
        // A higher uid is more recent: uid 2 was sent 98 minutes ago, uid 4 was sent 96 minutes
        // ago.
        m.date = utc_now() - std::chrono::minutes(100 - uid);
        return m;
    };
    MailMessage received = sample_message(inbox, 1);
    received.date = utc_now();
    ASSERT_TRUE(store.upsert_messages({received, sent_to(2, "anna@primo.it"), sent_to(3, "luca@secondo.it")}));
    TaskItem task;
    task.id = "t1";
    task.title = "Rispondere";
    task.createdBy = "Tu";
    task.createdAt = utc_now();
    ASSERT_TRUE(store.upsert_task(task));

    // One object serves all the loads below, so each can build on what the previous one left in
    // it.
    SnapshotReuse reuse;
    const auto same_as_first_load = [&](const char* step) {
        auto kept = load_data_snapshot(store, 7, reuse);
        auto first = load_data_snapshot(store, 7);
        // A failed ASSERT_TRUE leaves only this lambda, not the test; the step name tells which
        // call it was.
        ASSERT_TRUE(kept && first) << step;
        EXPECT_EQ(kept->tasks, first->tasks) << step;
        EXPECT_EQ(kept->icon_domains, first->icon_domains) << step;
        EXPECT_EQ(kept->awaiting_count, first->awaiting_count) << step;
        EXPECT_EQ(kept->unread_by_account, first->unread_by_account) << step;
    };
    same_as_first_load("first");
    // Nothing has changed since the load before, so this step covers pure reuse.
    same_as_first_load("unchanged");
    // The changes touch each compared part: a task edited in place, a sent message removed,
    // another added, and the only unread message marked as read. A kept value that misses one of
    // them differs from the first load.
    task.title = "Rispondere ad Anna";
    task.status = TaskStatus::doing;
    ASSERT_TRUE(store.upsert_task(task));
    // The id comes from folder and uid alone, so the empty address still names the stored message
    // 3.
    ASSERT_TRUE(store.delete_messages({sent_to(3, "").id}));
    ASSERT_TRUE(store.upsert_messages({sent_to(4, "eva@terzo.it")}));
    ASSERT_TRUE(store.set_flag_on_messages(FlagColumn::seen, true, {received.id}));
    same_as_first_load("changed");
    auto last = load_data_snapshot(store, 7, reuse);
    ASSERT_TRUE(last);
    // Equality would also hold if both loads were wrong in the same way, so the new values are
    // checked by themselves. Message 4 brings in terzo.it; secondo.it went with message 3.
    EXPECT_EQ(last->tasks.at(0).title, "Rispondere ad Anna");
    EXPECT_TRUE(last->icon_domains.contains("terzo.it"));
    EXPECT_FALSE(last->icon_domains.contains("secondo.it"));
}

}  // namespace
}  // namespace quillery::test
