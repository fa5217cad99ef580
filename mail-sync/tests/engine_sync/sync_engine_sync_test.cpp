// Account and folder synchronisation against a real Dovecot and a private
// keyring: first fetch by role, catch-up, flags, deletions, UIDVALIDITY
// resets, failing folders and accounts, and a connection cut mid-sync.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <map>
#include <set>

#include <date/date.h>

#include "credentials/account_passwords.h"
#include "engine/folder_sync.h"
#include "imap/imap_connect.h"
#include "imap/imap_messages.h"
#include "engine/sync_engine.h"
#include "mail_peers.h"
#include "mailbox_filler.h"
#include "store/mail_archive.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

using testing::MailPeers;
using testing::numbered_message_unread;
using testing::numbered_messages;

constexpr const char* kAlice = "acct-alice";
constexpr const char* kBob = "acct-bob";

// Joined with a bar, as in "acct-alice|INBOX"; a message id adds its UID the same way, as in
// "acct-alice|INBOX|2000". Must match the ids the engine gives to folders it lists.
std::string folder_id(const std::string& account_id, const std::string& path) { return account_id + "|" + path; }

// Gives each test its own mail peers, in-memory store and engine, while one keyring serves the
// whole suite. Tests change the server through fill, deliver and doveadm_alice, run the engine,
// then read the result back from the store.
class EngineSync : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keyring_ = new testing::SecretServicePeer(); }
    static void TearDownTestSuite() {
        delete keyring_;
        keyring_ = nullptr;
    }

    // Runs before every test because the keyring outlives them: the account failure test deletes
    // one password and overwrites another, and the next test must find both in order.
    void SetUp() override {
        for (const char* user : {"alice", "bob"}) {
            ASSERT_TRUE(store_account_password(peers.account(user).id, MailPeers::password(user)));
        }
    }

    // Writes only the account row. Folders come from the server's listing during a sync, so a test
    // that needs a stored folder first has to add it itself.
    void add_account(const std::string& user, std::int64_t sort_order = 0) {
        Account account = peers.account(user);
        account.colorHex = "#4C6FFF";
        account.sortOrder = sort_order;
        ASSERT_TRUE(store.upsert_account(account));
    }

    // Messages first .. first+count-1 of the numbered series, appended to the mailbox.
    void fill(const std::string& mailbox, int count, int first = 1, const std::string& user = "alice") {
        testing::append_messages(peers, user, mailbox, numbered_messages(mailbox, first, count));
    }

    // Sends one message of the same numbered series. The tests pass the n that equals the UID the
    // server will assign next, so later checks can use n as the UID. Only the raw text is handed
    // over, without the flags that the series may carry.
    void deliver(const std::string& mailbox, int n) {
        peers.deliver("alice", numbered_messages(mailbox, n, 1).front().raw, mailbox);
    }

    // Per-folder and per-account failures arrive inside the summary, so an error here means the
    // whole run failed. In that case an empty summary is returned and the test carries on to its
    // own checks.
    SyncSummary sync_all() {
        auto summary = engine.sync_all_accounts(store);
        EXPECT_TRUE(summary) << summary.error().full();
        return summary ? *summary : SyncSummary{};
    }

    std::map<std::string, Folder> folders(const std::string& account_id = kAlice) {
        std::map<std::string, Folder> by_path;
        auto stored = store.load_folders(account_id);
        EXPECT_TRUE(stored);
        if (stored) {
            for (Folder& f : *stored) by_path[f.path] = std::move(f);
        }
        return by_path;
    }

    // A path that was never stored yields a default Folder instead of a failure, because
    // operator[] inserts one into the temporary map. Checks on a missing folder therefore show up
    // as wrong field values.
    Folder folder(const std::string& path) { return folders()[path]; }

    // Two dereferences: the first takes the query's result, the second the account found by it.
    // The account must have been added before.
    Account account(const std::string& account_id = kAlice) { return **store.account_by_id(account_id); }

    std::vector<MailMessage> messages_in(const std::string& path) {
        MessageQuery query;
        query.folderId = folder_id(kAlice, path);
        // Far above the 751 messages that the fullest folder reaches here, so the query's limit
        // never shortens a list that the tests count.
        query.limit = 100'000;
        return *store.load_messages(query);
    }

    std::set<std::int64_t> uids_in(const std::string& path) {
        std::set<std::int64_t> uids;
        for (const MailMessage& message : messages_in(path)) uids.insert(message.uid);
        return uids;
    }

    // The table name is pasted into the SQL text, since a name cannot be a bound parameter; pass
    // literals only. The probe uses the store's own connection, the way to reach an in-memory
    // database.
    std::int64_t count_rows(const char* table) {
        return *StoreProbe::with_connection(store, [&](sql::Connection& c) {
            return sql::query_count(c, std::string("SELECT COUNT(*) FROM ") + table, {});
        });
    }

    // The UIDVALIDITY the server reports for each mailbox, read over one session.
    std::map<std::string, std::int64_t> server_uid_validities(const std::vector<std::string>& mailboxes) {
        std::map<std::string, std::int64_t> validities;
        auto session = imap::connect_imap(peers.account("alice"), MailPeers::password("alice"));
        EXPECT_TRUE(session);
        if (!session) return validities;
        for (const std::string& mailbox : mailboxes) {
            auto status = imap::open_folder(**session, mailbox, true);
            EXPECT_TRUE(status);
            // A mailbox that cannot be opened is entered as 0, so a later at() still finds the key
            // and the comparison fails there instead of throwing.
            validities[mailbox] = status ? status->uid_validity : 0;
        }
        return validities;
    }

    // doveadm's command words, then "-u alice", then the arguments.
    void doveadm_alice(std::vector<std::string> command, const std::vector<std::string>& args) {
        command.insert(command.end(), {"-u", "alice"});
        command.insert(command.end(), args.begin(), args.end());
        peers.doveadm(command);
    }

    // Declared first and so destroyed last: the servers outlive the engine and the store that work
    // with them.
    MailPeers peers;
    MailArchive store = *open_memory_store();
    SyncEngine engine;
    static testing::SecretServicePeer* keyring_;
};

testing::SecretServicePeer* EngineSync::keyring_ = nullptr;

// Both ends are inclusive. It asks the same predicate that the message series offers for its
// numbers, so expected unread counts follow the generated data instead of being fixed figures.
std::int64_t unread_between(int low, int high) {
    std::int64_t unread = 0;
    for (int n = low; n <= high; ++n) unread += numbered_message_unread(n) ? 1 : 0;
    return unread;
}

// Uses no fixture, since without accounts there is nothing to contact. Having no account is a
// success with an empty summary, not an error.
TEST(EngineSyncWithoutAccounts, GivesAnEmptySummary) {
    MailArchive store = *open_memory_store();
    SyncEngine engine;
    auto summary = engine.sync_all_accounts(store);
    ASSERT_TRUE(summary) << summary.error().full();
    EXPECT_TRUE(summary->errors.empty());
    EXPECT_EQ(summary->new_messages, 0u);
}

// Every synchronised role gets more messages than its window holds, so the cut is visible: 300 for
// inbox and sent, 100 for archive, 50 for drafts, trash and junk. Role other stores nothing.
TEST_F(EngineSync, FirstSyncFetchesTheLastMessagesOfEachRole) {
    add_account("alice");
    peers.doveadm({"mailbox", "create", "-u", "alice", "Projects"});
    struct Case {
        std::string path;
        FolderRole role;
        int on_server;
        int stored;
    };
    const std::vector<Case> cases = {
        {"INBOX", FolderRole::inbox, 2000, 300},  {"Sent", FolderRole::sent, 400, 300},
        {"Drafts", FolderRole::drafts, 80, 50},   {"Archive", FolderRole::archive, 150, 100},
        {"Trash", FolderRole::trash, 60, 50},     {"Junk", FolderRole::junk, 60, 50},
        {"Projects", FolderRole::other, 40, 0},
    };
    for (const Case& c : cases) fill(c.path, c.on_server);

    SyncSummary summary = sync_all();
    EXPECT_TRUE(summary.errors.empty());
    EXPECT_EQ(summary.new_messages, 0u) << "a first synchronisation announces nothing";

    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    // Read from the server in a separate session, so the stored values are compared with an
    // independent source.
    const auto uid_validities = server_uid_validities(paths);
    std::int64_t stored_total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Folder f = folder(c.path);
        EXPECT_EQ(f.role, c.role);
        // totalCount is the number of messages stored locally, not the number on the server: 300
        // for INBOX, although 2000 are there.
        EXPECT_EQ(f.totalCount, c.stored);
        std::set<std::int64_t> uids = uids_in(c.path);
        ASSERT_EQ(uids.size(), static_cast<std::size_t>(c.stored));
        stored_total += c.stored;
        // Leaves the loop body early because the UID set is empty here, and begin() and rbegin()
        // below must not be dereferenced on an empty set.
        if (c.role == FolderRole::other) {
            EXPECT_EQ(f.uidValidity, 0) << "folders of role other are never synchronised";
            EXPECT_EQ(f.lastUID, 0);
            continue;
        }
        // Messages are appended in order to an unused mailbox, so message n has UID n. For INBOX
        // the lowest one kept is 2000 - 300 + 1 = 1701, for Sent 400 - 300 + 1 = 101.
        const int lowest = c.on_server - c.stored + 1;
        EXPECT_EQ(*uids.begin(), lowest);
        EXPECT_EQ(*uids.rbegin(), c.on_server);
        EXPECT_EQ(f.lastUID, c.on_server);
        EXPECT_EQ(f.uidValidity, uid_validities.at(c.path));
        EXPECT_EQ(f.unreadCount, unread_between(lowest, c.on_server));
    }

    auto newest = *store.message_by_id(folder_id(kAlice, "INBOX") + "|2000");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->subject, "INBOX message 2000");
    EXPECT_EQ(newest->fromAddress, "mittente2@example.test");
    EXPECT_EQ(newest->fromName, "Mittente 2");
    EXPECT_EQ(newest->messageId, "<INBOX-2000@example.test>");
    // Message n is dated n minutes after midnight UTC on 2 January 2023; 2000 minutes are 33 h 20
    // min, which gives 3 January, 09:20.
    EXPECT_EQ(newest->date, UtcTime(date::sys_days(date::year(2023) / 1 / 2)) + std::chrono::minutes(2000));
    EXPECT_TRUE(newest->isSeen);
    EXPECT_TRUE(newest->isFlagged);
    EXPECT_FALSE(newest->bodyFetched) << "bodies are fetched on demand only";
    EXPECT_EQ(newest->snippet, "");

    // The windows add up to 300 + 300 + 50 + 100 + 50 + 50 = 850 rows. The search index must hold
    // exactly as many, or a message would be missing from searches or indexed twice.
    EXPECT_EQ(count_rows("message"), stored_total);
    EXPECT_EQ(count_rows("messageFts"), stored_total);
    // 250 lies inside the stored Sent range 101 to 400. A single hit shows that all the words have
    // to match, since hundreds of other messages share the first two.
    auto found = store.find_messages("Sent message 250", std::nullopt, 10);
    ASSERT_TRUE(found) << found.error().full();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().id, folder_id(kAlice, "Sent") + "|250");

    Account synced = account();
    EXPECT_TRUE(synced.lastSyncAt);
    EXPECT_FALSE(synced.lastError);
}

// After the first sync INBOX holds UIDs 101 to 400. The second must bring in new mail, flag
// changes and deletions together, and the folder syncs after it must work through a backlog larger
// than one batch.
TEST_F(EngineSync, LaterSyncsCatchUpDeliveriesFlagsAndDeletions) {
    add_account("alice");
    fill("INBOX", 400);
    fill("Trash", 10);
    sync_all();
    ASSERT_EQ(uids_in("INBOX").size(), 300u);

    deliver("INBOX", 401);
    deliver("INBOX", 402);
    doveadm_alice({"flags", "add"}, {"\\Seen", "mailbox", "INBOX", "uid", "399"});
    doveadm_alice({"flags", "add"}, {"\\Flagged", "mailbox", "INBOX", "uid", "398"});
    doveadm_alice({"flags", "remove"}, {"\\Seen", "mailbox", "INBOX", "uid", "397"});
    // 396 lies among the newest stored messages; 101 falls out of that window once 401 and 402 arrive.
    doveadm_alice({"expunge"}, {"mailbox", "INBOX", "uid", "396"});
    doveadm_alice({"expunge"}, {"mailbox", "INBOX", "uid", "101"});
    doveadm_alice({"expunge"}, {"mailbox", "Trash", "all"});

    SyncSummary summary = sync_all();
    EXPECT_TRUE(summary.errors.empty());
    // Only UIDs above the stored lastUID of 400 count as new; changed flags and deletions do not.
    EXPECT_EQ(summary.new_messages, 2u);

    std::map<std::int64_t, MailMessage> inbox;
    for (MailMessage& m : messages_in("INBOX")) inbox[m.uid] = std::move(m);
    ASSERT_TRUE(inbox.contains(401) && inbox.contains(402));
    EXPECT_FALSE(inbox[401].isSeen);
    EXPECT_TRUE(inbox[399].isSeen);
    EXPECT_TRUE(inbox[398].isFlagged);
    EXPECT_FALSE(inbox[397].isSeen);
    EXPECT_FALSE(inbox.contains(396));
    EXPECT_TRUE(inbox.contains(101)) << "deletions are noticed only among the newest messages";
    Folder f = folder("INBOX");
    EXPECT_EQ(f.lastUID, 402);
    // 300 stored, plus 401 and 402, minus 396. Message 101 still counts, because the newest 300 of
    // the stored messages now start at 103 and its deletion goes unnoticed.
    EXPECT_EQ(f.totalCount, 301);
    // Counted from the stored rows, so the folder's counter is checked against what it is meant to
    // summarise, including the stale message 101.
    std::int64_t unread = 0;
    for (const auto& [uid, m] : inbox) unread += m.isSeen ? 0 : 1;
    EXPECT_EQ(f.unreadCount, unread);

    // A folder found empty on the server loses its rows and has lastUID set back to 0, the state
    // of a folder never fetched.
    Folder trash = folder("Trash");
    EXPECT_EQ(trash.totalCount, 0);
    EXPECT_EQ(trash.lastUID, 0);
    EXPECT_TRUE(uids_in("Trash").empty());

    // 450 new messages arrive: 300 per call, lowest UIDs first.
    fill("INBOX", 450, 403);
    const auto synced_at = account().lastSyncAt;
    // The rounds fetch 403 to 702, then 703 to 852, then nothing. lastUID may only advance to the
    // highest UID actually stored: jumping to 852 after the first round would lose the remaining
    // 150 for good.
    for (auto [expected, last_uid] : {std::pair{300u, 702}, {150u, 852}, {0u, 852}}) {
        auto count = engine.sync_folder(store, folder("INBOX"));
        ASSERT_TRUE(count) << count.error().full();
        EXPECT_EQ(*count, expected);
        EXPECT_EQ(folder("INBOX").lastUID, last_uid);
    }
    EXPECT_EQ(account().lastSyncAt, synced_at) << "a folder sync leaves the account record alone";

    // The emptied folder starts over: its next message is fetched as on a first sync.
    deliver("Trash", 11);
    summary = sync_all();
    // INBOX is already at 852 and adds nothing. The Trash message is stored but not announced,
    // because lastUID 0 makes this a first fetch.
    EXPECT_EQ(summary.new_messages, 0u);
    EXPECT_EQ(folder("Trash").totalCount, 1);
}

// A new UIDVALIDITY means that the stored UIDs no longer identify the same messages, so the local
// copy must be dropped and the window fetched afresh.
TEST_F(EngineSync, ChangedUidValidityRefetchesTheFolder) {
    add_account("alice");
    fill("Archive", 150);
    sync_all();
    // The archive window is 100, so of 150 messages 51 to 150 are stored.
    ASSERT_EQ(*uids_in("Archive").begin(), 51);

    doveadm_alice({"mailbox", "update"}, {"--uid-validity", "777", "Archive"});
    fill("Archive", 5, 151);
    SyncSummary summary = sync_all();
    EXPECT_TRUE(summary.errors.empty());
    // This tells a reset from a catch-up. A catch-up would report 5 new messages and leave 105
    // stored, from 51 to 155; the reset reports none and leaves the last 100, from 56 to 155.
    EXPECT_EQ(summary.new_messages, 0u) << "a reset counts as a first synchronisation";

    Folder archive = folder("Archive");
    EXPECT_EQ(archive.uidValidity, 777);
    EXPECT_EQ(archive.lastUID, 155);
    EXPECT_EQ(archive.totalCount, 100);
    std::set<std::int64_t> uids = uids_in("Archive");
    EXPECT_EQ(*uids.begin(), 56);
    EXPECT_EQ(*uids.rbegin(), 155);
}

TEST_F(EngineSync, FoldersGoneFromTheServerDoNotStopTheOthers) {
    add_account("alice");
    // Stored by an earlier listing with roles of their own; the server has since deleted them.
    for (auto [path, role] : {std::pair{"Removed", FolderRole::archive}, {"Gone", FolderRole::junk}}) {
        Folder gone{.id = folder_id(kAlice, path), .accountId = kAlice, .path = path, .name = path, .role = role};
        ASSERT_TRUE(store.upsert_folder(gone));
    }
    fill("INBOX", 5);
    fill("Sent", 3);

    SyncSummary summary = sync_all();
    // Failing folders of one account share a single summary entry, joined by "; ", so two broken
    // folders still give one line.
    ASSERT_EQ(summary.errors.size(), 1u);
    const std::string& line = summary.errors.front();
    EXPECT_TRUE(line.starts_with("alice: Cartella ")) << line;
    EXPECT_NE(line.find("Cartella Removed: "), std::string::npos) << line;
    EXPECT_NE(line.find("; Cartella Gone: "), std::string::npos) << line;
    // The account record keeps the same text without the "alice: " prefix, which only the summary
    // needs to tell accounts apart.
    EXPECT_EQ(account().lastError, line.substr(std::strlen("alice: ")));

    EXPECT_EQ(folder("INBOX").totalCount, 5);
    EXPECT_EQ(folder("Sent").totalCount, 3);
    // Nothing was put in Drafts, so its UIDVALIDITY is the only sign that the sync went on and
    // opened it.
    EXPECT_NE(folder("Drafts").uidValidity, 0);
    EXPECT_TRUE(folders().contains("Removed")) << "the stored folder is kept";

    deliver("INBOX", 6);
    summary = sync_all();
    EXPECT_EQ(summary.new_messages, 1u) << "counts of the folders that succeeded are kept";
    EXPECT_EQ(summary.errors.size(), 1u);
}

// Bob gets the lower sort order and no password, so that his failure comes ahead of alice's sync
// and would show if it stopped the run.
TEST_F(EngineSync, AccountFailuresAreRecordedAndTheOthersGoOn) {
    add_account("bob", 0);
    add_account("alice", 1);
    fill("INBOX", 3);
    ASSERT_TRUE(delete_account_password(kBob));

    SyncSummary summary = sync_all();
    const std::string missing = "Password dell'account non presente nell'archivio credenziali";
    EXPECT_EQ(summary.errors, std::vector<std::string>{"bob: " + missing});
    EXPECT_EQ(account(kBob).lastError, missing);
    // lastSyncAt is set after a failed attempt too. Success can be told only from an empty
    // lastError.
    EXPECT_TRUE(account(kBob).lastSyncAt);
    EXPECT_EQ(folder("INBOX").totalCount, 3);
    EXPECT_FALSE(account().lastError);

    // The password is read again for every attempt.
    ASSERT_TRUE(store_account_password(kBob, MailPeers::password("bob")));
    summary = sync_all();
    EXPECT_TRUE(summary.errors.empty());
    EXPECT_FALSE(account(kBob).lastError) << "a success clears the last error";

    // Last, since Dovecot slows the logins that follow a refused one.
    ASSERT_TRUE(store_account_password(kAlice, "changed-elsewhere"));
    summary = sync_all();
    ASSERT_EQ(summary.errors.size(), 1u);
    EXPECT_TRUE(summary.errors[0].starts_with("alice: Accesso IMAP fallito: ")) << summary.errors[0];
    // The error text is stored in the database and shown in the summary, so the password that was
    // tried must not appear in it.
    EXPECT_EQ(summary.errors[0].find("changed-elsewhere"), std::string::npos);
    EXPECT_EQ(account().lastError, summary.errors[0].substr(std::strlen("alice: ")));
}

// Cuts alice's IMAP connections the first time a message row is written,
// i.e. while the first folder is being stored.
struct CutOnFirstMessage {
    // Must be set before the hook is installed; the callback dereferences it without a check.
    const MailPeers* peers = nullptr;
    bool fired = false;
    // Keeps the text of a failed kick for the test to check afterwards, because an exception must
    // not travel through SQLite's C frames.
    std::string failure;

    // SQLite calls this synchronously for each changed row, so the kick has been issued before the
    // insert returns. A hook must not modify the connection that called it; this one only runs
    // doveadm. SQLite reports no changes to WITHOUT ROWID tables, so "message" has to be a rowid
    // table.
    static void on_update(void* self, int op, const char*, const char* table, sqlite3_int64) {
        auto* cut = static_cast<CutOnFirstMessage*>(self);
        if (cut->fired || op != SQLITE_INSERT || std::strcmp(table, "message") != 0) return;
        // Set before the kick, so later rows do not trigger it again even if the kick throws.
        cut->fired = true;
        try {
            cut->peers->doveadm({"kick", "alice"});
        } catch (const std::exception& e) {
            cut->failure = e.what();
        }
    }
};

// Counts stay within each role's window, so a finished folder holds all its messages and its
// lastUID equals the count. After the cut a folder must be either complete or marked as unfetched,
// and the next sync must repair the rest.
TEST_F(EngineSync, ConnectionLostMidSyncLeavesAConsistentStore) {
    add_account("alice");
    const std::map<std::string, int> on_server = {{"INBOX", 300}, {"Sent", 300}, {"Archive", 100}, {"Drafts", 20}};
    for (const auto& [path, count] : on_server) fill(path, count);

    CutOnFirstMessage cut;
    cut.peers = &peers;
    // Installs the hook when given a state and removes it when given null. SQLite keeps one update
    // hook per connection, so the second call replaces the first.
    auto hook = [&](void* state) {
        return StoreProbe::with_connection(store, [&](sql::Connection& c) -> Result<void> {
            sqlite3_update_hook(c.raw(), state ? &CutOnFirstMessage::on_update : nullptr, state);
            return {};
        });
    };
    ASSERT_TRUE(hook(&cut));
    SyncSummary summary = sync_all();
    // Removed right after the sync, before the checks that can leave the test: cut is a local
    // variable, while the store belongs to the fixture and outlives it.
    ASSERT_TRUE(hook(nullptr));
    ASSERT_TRUE(cut.fired);
    ASSERT_EQ(cut.failure, "");

    ASSERT_EQ(summary.errors.size(), 1u) << "a lost connection ends the account's sync";
    EXPECT_TRUE(summary.errors.front().starts_with("alice: Cartella ")) << summary.errors.front();
    EXPECT_EQ(account().lastError, summary.errors.front().substr(std::strlen("alice: ")));
    EXPECT_TRUE(account().lastSyncAt);
    bool some_unfinished = false;
    for (const auto& [path, count] : on_server) {
        SCOPED_TRACE(path);
        Folder f = folder(path);
        // Zero covers folders that were interrupted and those never reached. An interrupted one
        // may already have rows, but lastUID 0 makes the next sync fetch it from the start.
        if (f.lastUID == 0) {
            some_unfinished = true;
            continue;
        }
        EXPECT_EQ(f.lastUID, count) << "lastUID is written only for a completed folder";
        EXPECT_EQ(f.totalCount, static_cast<std::int64_t>(uids_in(path).size()));
    }
    // Without an unfinished folder the cut would have come too late and the test would prove
    // nothing.
    EXPECT_TRUE(some_unfinished);
    // Must hold even for half-stored folders: a message and its index entry are written together
    // or not at all.
    EXPECT_EQ(count_rows("messageFts"), count_rows("message"));

    summary = sync_all();
    // front() is safe on the empty list, since gtest evaluates the streamed text only when the
    // check fails.
    EXPECT_TRUE(summary.errors.empty()) << summary.errors.front();
    EXPECT_FALSE(account().lastError);
    std::int64_t stored_total = 0;
    for (const auto& [path, count] : on_server) {
        SCOPED_TRACE(path);
        Folder f = folder(path);
        // Drafts has 20 messages in a window of 50, so 20 are expected; INBOX fills its window of
        // 300 exactly. All four folders make 720 rows, with none doubled by the second fetch.
        const auto expected = std::min<std::int64_t>(count, static_cast<std::int64_t>(sync_window(f.role)));
        EXPECT_EQ(f.lastUID, count);
        EXPECT_EQ(f.totalCount, expected);
        EXPECT_EQ(static_cast<std::int64_t>(uids_in(path).size()), expected);
        stored_total += expected;
    }
    EXPECT_EQ(count_rows("message"), stored_total);
    EXPECT_EQ(count_rows("messageFts"), stored_total);
}

// sync_folder takes a Folder from the caller, but the stored row decides whether the folder exists
// and where fetching resumes.
TEST_F(EngineSync, FolderSyncUsesTheStoredFolder) {
    add_account("alice");
    fill("INBOX", 2);
    sync_all();

    Folder unknown{.id = folder_id(kAlice, "Nowhere"), .accountId = kAlice, .path = "Nowhere", .name = "Nowhere"};
    auto missing = engine.sync_folder(store, unknown);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().full(), "Cartella non trovata");

    // The caller's copy claims nothing was fetched yet; the stored lastUID 2 holds.
    deliver("INBOX", 3);
    Folder stale = folder("INBOX");
    stale.lastUID = 0;
    auto count = engine.sync_folder(store, stale);
    ASSERT_TRUE(count) << count.error().full();
    EXPECT_EQ(*count, 1u);

    // IMAP UIDs are 32-bit unsigned: 4294967296 is one above the largest, and -3 lies below the
    // range. Each value is saved first because the stored row is the one that gets checked; it
    // must be refused, not truncated into a plausible UID.
    for (std::int64_t corrupt : {std::int64_t{4'294'967'296}, std::int64_t{-3}}) {
        Folder stored = folder("INBOX");
        stored.lastUID = corrupt;
        ASSERT_TRUE(store.upsert_folder(stored));
        auto refused = engine.sync_folder(store, stored);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().full(), "UID locale non valido");
    }
}

// Opening the folder asks for new UIDs and the window's flags in the same
// round trip; what comes back must still land, and nothing else be written
// (neither the folder list nor counters that did not change).
TEST_F(EngineSync, FolderSyncWritesOnlyWhatChanged) {
    add_account("alice");
    fill("INBOX", 20);
    sync_all();
    // Counts the rows inserted, updated or deleted on this connection since it was opened. Reads
    // do not add to it, while an UPDATE that writes the same values does, so needless writes
    // become visible.
    auto changes = [&] {
        return *StoreProbe::with_connection(
            store, [](sql::Connection& c) -> Result<std::int64_t> { return sqlite3_total_changes64(c.raw()); });
    };
    auto sync_inbox = [&] {
        auto count = engine.sync_folder(store, folder("INBOX"));
        EXPECT_TRUE(count) << count.error().full();
        return count ? *count : 0;
    };
    const std::int64_t before = changes();
    EXPECT_EQ(sync_inbox(), 0u);
    EXPECT_EQ(changes(), before) << "nothing new on the server, nothing written";
    sync_all();
    // Compared with the same starting value as the folder sync above, so the one extra row covers
    // both runs together.
    EXPECT_EQ(changes(), before + 1) << "an account sync with nothing new writes only the account's lastSyncAt";

    // Precondition: if 18 were already read, adding \Seen would change nothing and the expected
    // drop of one unread message would be wrong.
    ASSERT_TRUE(numbered_message_unread(18));
    doveadm_alice({"flags", "add"}, {"\\Seen", "mailbox", "INBOX", "uid", "18"});
    EXPECT_EQ(sync_inbox(), 0u);
    EXPECT_TRUE((*store.message_by_id(folder_id(kAlice, "INBOX") + "|18"))->isSeen) << "a flag change alone";
    EXPECT_EQ(folder("INBOX").unreadCount, unread_between(1, 20) - 1);

    // Counters that disagree with the stored messages are mended as before.
    ASSERT_TRUE(StoreProbe::with_connection(
        store, [](sql::Connection& c) { return c.run("UPDATE folder SET unreadCount=99,totalCount=99", {}); }));
    // Nothing differs on the server now, so the repair has to come from comparing the folder's
    // counters with its stored messages.
    EXPECT_EQ(sync_inbox(), 0u);
    EXPECT_EQ(folder("INBOX").unreadCount, unread_between(1, 20) - 1);
    EXPECT_EQ(folder("INBOX").totalCount, 20);

    // New mail, a flag change and an expunge in one sync all arrive.
    deliver("INBOX", 21);
    doveadm_alice({"flags", "remove"}, {"\\Seen", "mailbox", "INBOX", "uid", "17"});
    doveadm_alice({"expunge"}, {"mailbox", "INBOX", "uid", "16"});
    // Of the three changes only the new message 21 is counted; the flag change and the deletion
    // are applied without adding to the result.
    EXPECT_EQ(sync_inbox(), 1u);
    std::map<std::int64_t, MailMessage> inbox;
    for (MailMessage& m : messages_in("INBOX")) inbox[m.uid] = std::move(m);
    EXPECT_TRUE(inbox.contains(21));
    EXPECT_FALSE(inbox.contains(16));
    // at() throws if 17 is missing, whereas operator[] would create an unread default message and
    // let the check pass.
    EXPECT_FALSE(inbox.at(17).isSeen);
    EXPECT_EQ(folder("INBOX").lastUID, 21);
    // 20 stored, plus 21, minus 16, gives 20 again, while lastUID still moves on to 21.
    EXPECT_EQ(folder("INBOX").totalCount, 20);
}

}  // namespace
}  // namespace quillery
