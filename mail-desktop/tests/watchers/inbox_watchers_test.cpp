// The watchers as the shell runs them: one thread per account that follows
// the account list, and the single-flight inbox sync behind the channel.
#include "app/inbox_watching.h"
#include "testing/store_probe.h"
#include "watch_transport.h"
#include "watchers/inbox_watch_loop.h"
#include "watchers/inbox_watchers.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

struct WatchHarness {
    explicit WatchHarness(bool demo = false)
        : transport(std::make_shared<WatchTransport>()),
          shell(demo, std::nullopt, [this](MailAppOptions& o) { o.transport = transport; }) {}
    ~WatchHarness() {
        shell.app.reset();  // sets every stop flag
        transport->release();
    }
    MailApp& app() { return *shell.app; }
    void add_account(const std::string& id, bool with_inbox = true) {
        ASSERT_TRUE(shell.store->upsert_account(sample_account(id)));
        if (with_inbox) {
            ASSERT_TRUE(shell.store->upsert_folder(sample_folder(id, "INBOX", FolderRole::inbox)));
        }
    }
    void reload() {
        app().reload_data();
        shell.settle();
    }

    std::shared_ptr<WatchTransport> transport;
    ShellHarness shell;
};

TEST(InboxWatchers, DemoModeOpensNoChannelAndStartsNothing) {
    WatchHarness h(true);
    h.add_account("a");
    h.reload();
    start_access_watch(h.app());
    EXPECT_FALSE(h.app().inbox_watch.access_sender);
    EXPECT_TRUE(h.app().inbox_watch.watchers.empty());
    sync_inbox_now(h.app(), "a");  // a change could not come in demo mode; nothing reaches the server anyway
}

TEST(InboxWatchers, OneNamedThreadPerAccountFollowingTheAccountList) {
    WatchHarness h;
    for (const char* id : {"a", "b", "c"}) h.add_account(id);
    h.shell.settle();
    h.reload();
    start_access_watch(h.app());
    start_access_watch(h.app());  // a second call starts nothing more
    ASSERT_TRUE(h.transport->wait_for_watches(3));
    auto watches = h.transport->watch_list();
    ASSERT_EQ(watches.size(), 3u);
    for (const auto& watch : watches) EXPECT_EQ(watch.thread_name, kInboxWatchThreadName);

    ASSERT_TRUE(h.shell.store->delete_account("b"));
    h.reload();
    EXPECT_FALSE(h.app().inbox_watch.watchers.contains("b"));
    EXPECT_EQ(h.app().inbox_watch.watchers.size(), 2u);
    for (const auto& watch : watches) EXPECT_EQ(is_set(watch.stop), watch.account_id == "b") << watch.account_id;

    h.add_account("d");
    h.reload();
    ASSERT_TRUE(h.transport->wait_for_watches(4));
    watches = h.transport->watch_list();
    ASSERT_EQ(watches.size(), 4u);
    EXPECT_EQ(watches.back().account_id, "d");
}

TEST(InboxWatchers, AChangeIsSyncedAfter400MsAndRepeatsDuringASyncCollapseIntoOne) {
    WatchHarness h;
    h.add_account("a");
    h.reload();
    start_access_watch(h.app());
    ASSERT_TRUE(h.transport->wait_for_watches(1));

    (void)h.app().inbox_watch.access_sender->send("a");
    h.shell.manual.advance(399ms);
    EXPECT_EQ(h.shell.manual.pending_work(), 0u);
    h.shell.manual.advance(1ms);
    ASSERT_EQ(h.shell.manual.pending_work(), 1u);
    EXPECT_TRUE(h.app().inbox_watch.syncing.contains("a"));

    for (int i = 0; i < 5; ++i) (void)h.app().inbox_watch.access_sender->send("a");
    h.shell.manual.advance(5 * 400ms);  // each event waits its own 400 ms
    EXPECT_EQ(h.shell.manual.pending_work(), 1u);
    EXPECT_TRUE(h.app().inbox_watch.sync_again.contains("a"));

    h.shell.manual.run_one();  // the first sync ends; the one repeat starts at once
    EXPECT_EQ(h.shell.manual.pending_work(), 1u);
    EXPECT_FALSE(h.app().inbox_watch.sync_again.contains("a"));
    h.shell.manual.run_one();
    EXPECT_EQ(h.shell.manual.pending_work(), 0u);
    EXPECT_FALSE(h.app().inbox_watch.syncing.contains("a"));
    EXPECT_EQ(h.transport->synced_folders, (std::vector<std::string>{"a|INBOX", "a|INBOX"}));
    EXPECT_TRUE(h.shell.notifications.empty()) << "no new mail: no reload, no announcement";
}

TEST(InboxWatchers, NoInboxFolderStartsNothingAndAFailedSyncIsDropped) {
    WatchHarness h;
    h.add_account("a", false);
    h.add_account("b");
    h.reload();
    sync_inbox_now(h.app(), "a");
    EXPECT_EQ(h.shell.manual.pending_work(), 0u);
    EXPECT_FALSE(h.app().inbox_watch.syncing.contains("a"));

    h.transport->sync_error = "Lock account non disponibile";
    sync_inbox_now(h.app(), "b");
    sync_inbox_now(h.app(), "b");
    h.shell.manual.run_one();
    EXPECT_EQ(h.shell.manual.pending_work(), 1u) << "the pending repeat still runs";
    h.shell.manual.run_all();
    EXPECT_FALSE(h.app().toast);
    EXPECT_TRUE(h.app().inbox_watch.syncing.empty());
}

TEST(InboxWatchers, NewMailReloadsThenAnnouncesTheRecentUnreadInboxMessages) {
    WatchHarness h;
    h.add_account("a");
    h.reload();
    h.app().preferences.access_banner = false;
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    h.transport->arriving = {sample_message(inbox, 1, "Nuovo")};
    const auto revision = h.app().data_revision;
    sync_inbox_now(h.app(), "a");
    h.shell.manual.run_one();
    EXPECT_TRUE(h.app().reload_running) << "reloaded first";
    ASSERT_EQ(h.shell.notifications.size(), 1u);
    EXPECT_EQ(h.shell.notifications[0].title, "mittente@esempio.it");
    h.shell.settle();
    EXPECT_GT(h.app().data_revision, revision);

    // Announced once: the next inbox sync finds it again and posts nothing.
    h.transport->new_count = 1;
    sync_inbox_now(h.app(), "a");
    h.shell.settle();
    EXPECT_EQ(h.shell.notifications.size(), 1u);
}

// Unread inbox mail of the last day that the store held before the sync, as
// after a restart, is known; of what the sync brings, the account's unread
// inbox mail of the last day is new, newest first.
TEST(InboxSyncJob, KeepsOnlyWhatTheSyncBroughtOfTheAccountsUnreadInboxMailOfTheLastDay) {
    MailArchive store = memory_store();
    for (const char* id : {"a", "b"}) {
        ASSERT_TRUE(store.upsert_account(sample_account(id)));
        ASSERT_TRUE(store.upsert_folder(sample_folder(id, "INBOX", FolderRole::inbox)));
    }
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    const Folder archive = sample_folder("a", "Archive", FolderRole::archive);
    ASSERT_TRUE(store.upsert_folder(archive));
    const UtcTime now = utc_now();
    auto message = [&](const Folder& folder, std::int64_t uid, std::chrono::seconds age, bool seen) {
        MailMessage m = sample_message(folder, uid, "m" + std::to_string(uid));
        m.date = now - age;
        m.isSeen = seen;
        return m;
    };
    ASSERT_TRUE(store.upsert_messages({message(inbox, 8, 7200s, false)}));  // stored before this run's first check
    WatchTransport transport;
    transport.arriving = {
        message(inbox, 1, 3600s, false),
        message(inbox, 2, 60s, false),
        message(inbox, 3, 10s, true),                                  // read
        message(inbox, 4, 24h, false),                                  // exactly a day old
        message(inbox, 5, 24h - 1s, false),
        message(archive, 6, 5s, false),                                 // not the inbox
        message(sample_folder("b", "INBOX", FolderRole::inbox), 7, 5s, false),  // another account
    };
    auto result = inbox_sync_job(inbox, store, transport, [now] { return now; });
    ASSERT_TRUE(result) << result.error().full();
    EXPECT_EQ(result->new_messages, 7u);
    std::vector<std::int64_t> uids;
    for (const MailMessage& m : result->recent_unread) uids.push_back(m.uid);
    EXPECT_EQ(uids, (std::vector<std::int64_t>{2, 1, 5}));

    // A sync that brings nothing announces nothing; one that reports mail it
    // did not store finds everything known.
    result = inbox_sync_job(inbox, store, transport, [now] { return now; });
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->recent_unread.empty());
    transport.new_count = 2;
    result = inbox_sync_job(inbox, store, transport, [now] { return now; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->new_messages, 2u);
    EXPECT_TRUE(result->recent_unread.empty());
}

// The store cannot say what it held before the sync: the change is fetched
// all the same, and what it brings is announced.
TEST(InboxSyncJob, SyncsEvenWhenTheStoreCannotBeReadFirst) {
    MailArchive store = memory_store();
    ASSERT_TRUE(store.upsert_account(sample_account("a")));
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    ASSERT_TRUE(store.upsert_folder(inbox));
    const auto rename = [](const char* from, const char* to) {
        return [=](const MailArchive& s) {
            ASSERT_TRUE(StoreProbe::with_connection(s, [&](sql::Connection& c) -> Result<void> {
                return c.run(std::string("ALTER TABLE ") + from + " RENAME TO " + to, {});
            }));
        };
    };
    rename("message", "messageAway")(store);
    WatchTransport transport;
    transport.on_sync = rename("messageAway", "message");  // readable again by the time the sync stores
    MailMessage arrived = sample_message(inbox, 1, "Nuovo");
    arrived.date = utc_now() - std::chrono::minutes(5);
    arrived.isSeen = false;
    transport.arriving = {arrived};
    auto result = inbox_sync_job(inbox, store, transport);
    ASSERT_TRUE(result) << result.error().full();
    EXPECT_EQ(transport.synced_folders, std::vector<std::string>{inbox.id});
    EXPECT_EQ(result->new_messages, 1u);
    ASSERT_EQ(result->recent_unread.size(), 1u);
    EXPECT_EQ(result->recent_unread[0].id, arrived.id);
}

}  // namespace
}  // namespace quillery::test
