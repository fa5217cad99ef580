// Adding, editing, removing and testing accounts: the record in the store
// and the password in the keyring stay consistent when either write fails.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "credentials/account_passwords.h"
#include "engine_peers.h"
#include "store/sqlite_connection.h"
#include "testing/store_probe.h"

namespace quillery::testing {
namespace {

// Both triggers are needed because saving an account may insert a new row or update an existing
// one. RAISE(ABORT) fails the statement with this text, which the tests then look for in the
// engine's error.
constexpr const char* kRefuseAccountWrites =
    "CREATE TRIGGER refuse_insert BEFORE INSERT ON account BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END;"
    "CREATE TRIGGER refuse_update BEFORE UPDATE ON account BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END;";

class AccountAdmin : public EngineTest {
protected:
    std::optional<std::string> stored_password(const std::string& account_id) {
        // A failed read is reported as a test failure and then returned as nullopt, the same as an
        // absent password. The text is copied out because the object that owns it ends with this
        // function.
        auto password = read_account_password(account_id);
        EXPECT_TRUE(password) << password.error().full();
        if (!password || !*password) return std::nullopt;
        return std::string((*password)->view());
    }

    // Runs the edit while a folder sync holds the account; the order in which the two ended.
    std::vector<std::string> edit_during_a_held_sync(Account account, const std::function<Result<void>()>& edit);
};

TEST_F(AccountAdmin, AddUpdateAndRemoveKeepRecordAndPasswordTogether) {
    Account account = peers_.account("alice");
    ASSERT_TRUE(engine_.add_account(store_, account, "first"));
    EXPECT_EQ(stored_password(account.id), "first");
    EXPECT_EQ(**store_.account_by_id(account.id), account);

    account.displayName = "Alice al lavoro";
    // A missing password and an empty one both mean "leave it as it is", so an edit of the name
    // alone must not overwrite the secret.
    for (std::optional<std::string_view> unchanged : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
        ASSERT_TRUE(engine_.update_account(store_, account, unchanged));
        EXPECT_EQ(stored_password(account.id), "first");
    }
    EXPECT_EQ((*store_.account_by_id(account.id))->displayName, "Alice al lavoro");
    ASSERT_TRUE(engine_.update_account(store_, account, "second"));
    EXPECT_EQ(stored_password(account.id), "second");

    // Gives the account a folder, so that the removal has local data to take away besides the
    // record itself.
    ASSERT_TRUE(store_.upsert_folder(Folder{account.id + "|INBOX", account.id, "INBOX", "INBOX", FolderRole::inbox}));
    ASSERT_TRUE(engine_.remove_account(store_, account.id));
    EXPECT_FALSE(stored_password(account.id));
    EXPECT_FALSE(*store_.account_by_id(account.id));
    EXPECT_TRUE(store_.load_folders(account.id)->empty());

    // The lock entry went with the account; the id can be used again.
    ASSERT_TRUE(engine_.add_account(store_, account, "third"));
    // An update right after the re-adding shows that the account can be locked again under the id
    // that was just removed.
    ASSERT_TRUE(engine_.update_account(store_, account, "fourth"));
    EXPECT_EQ(stored_password(account.id), "fourth");
}

TEST_F(AccountAdmin, FailedRecordSaveRestoresTheCredentialStore) {
    Account with_password = peers_.account("alice");
    Account without_password = peers_.account("bob");
    ASSERT_TRUE(engine_.add_account(store_, with_password, "old"));
    // Bob is stored without a password, which gives the second case below nothing to restore.
    ASSERT_TRUE(store_.upsert_account(without_password));
    // The triggers come after the setup, which would otherwise be refused as well.
    execute_sql(kRefuseAccountWrites);

    Account added = with_password;
    // A new id has no earlier password, so undoing the failed add means that none is left behind.
    added.id = "acct-new";
    auto add = engine_.add_account(store_, added, "segreta");
    ASSERT_FALSE(add);
    EXPECT_NE(add.error().full().find("scrittura rifiutata"), std::string::npos) << add.error().full();
    EXPECT_FALSE(stored_password(added.id));

    struct Case {
        Account account;
        std::optional<std::string> password_after;
    };
    // The rollback has two outcomes: for the first account "nuova" is replaced by "old" again, and
    // for the second it is deleted, because there was no password before.
    for (const Case& c : {Case{with_password, "old"}, Case{without_password, std::nullopt}}) {
        auto update = engine_.update_account(store_, c.account, "nuova");
        ASSERT_FALSE(update) << c.account.id;
        EXPECT_EQ(update.error().message(), "Impossibile salvare la casella");
        EXPECT_NE(update.error().full().find("scrittura rifiutata"), std::string::npos) << update.error().full();
        EXPECT_EQ(stored_password(c.account.id), c.password_after) << c.account.id;
    }
}

TEST_F(AccountAdmin, RemoveThatCannotDeleteLocalDataKeepsRecordAndMail) {
    Account account = peers_.account("alice");
    ASSERT_TRUE(engine_.add_account(store_, account, "segreta"));
    ASSERT_TRUE(store_.upsert_folder(Folder{account.id + "|INBOX", account.id, "INBOX", "INBOX", FolderRole::inbox}));
    // Blocks the deletion of the account row, so the removal fails in the store and not in the
    // keyring.
    execute_sql("CREATE TRIGGER refuse_delete BEFORE DELETE ON account "
                "BEGIN SELECT RAISE(ABORT, 'cancellazione rifiutata'); END;");

    auto removed = engine_.remove_account(store_, account.id);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "Impossibile eliminare i dati locali della casella");
    EXPECT_NE(removed.error().full().find("cancellazione rifiutata"), std::string::npos) << removed.error().full();
    // Unlike a failed update, a failed removal does not bring the password back: the record and
    // the folder stay, but the secret is gone.
    EXPECT_FALSE(stored_password(account.id));
    EXPECT_TRUE(*store_.account_by_id(account.id));
    EXPECT_EQ(store_.load_folders(account.id)->size(), 1u);
}

TEST_F(AccountAdmin, TestAccountChecksImapThenSmtpAndStoresNothing) {
    Account account = peers_.account("alice");
    EXPECT_TRUE(engine_.test_account(account, MailPeers::password("alice")));

    auto wrong = engine_.test_account(account, "sbagliata");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "Accesso IMAP fallito");
    // The error may be shown or logged, so the password that was tried must not appear in it.
    EXPECT_EQ(wrong.error().full().find("sbagliata"), std::string::npos);

    // The IMAP settings and the password are still right, so the check gets past IMAP and the
    // error comes from the SMTP port, which is neither 465 nor 587.
    Account wrong_port = account;
    wrong_port.smtpPort = 2525;
    EXPECT_EQ(engine_.test_account(wrong_port, MailPeers::password("alice")).error().full(),
              "SMTP: usare 465 per TLS oppure 587 per STARTTLS obbligatorio");

    // The account was only passed as an argument; neither the successful check nor the failed ones
    // may leave a record or a password.
    EXPECT_TRUE(store_.load_accounts()->empty());
    EXPECT_FALSE(stored_password(account.id));
}

// Runs an action once, just before the store's connection starts the first
// statement whose SQL holds the text. No write lock is held then, so a second
// connection can write.
struct BeforeStatement {
    // SQLite keeps a bare pointer to this object once it is installed, so it must stay alive and
    // in place until install is called with nullptr.
    BeforeStatement(std::string needle, std::function<void()> run) : text(std::move(needle)), action(std::move(run)) {}

    std::string text;
    std::function<void()> action;
    bool fired = false;
    // Text of an exception thrown by the action; empty when it succeeded or has not run.
    std::string failure;

    static int on_statement(unsigned, void* self, void* statement, void*) {
        auto* hook = static_cast<BeforeStatement*>(self);
        // This is the SQL as prepared, with its parameters unfilled, so the needle must come from
        // the fixed part of the statement.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (hook->fired || sql == nullptr || !std::string_view(sql).contains(hook->text)) return 0;
        // Set before the action runs, so that a statement the action causes on this same
        // connection cannot start it again.
        hook->fired = true;
        // The caller is SQLite's C code, which an exception must not cross. It is kept as text for
        // the test to check afterwards.
        try {
            hook->action();
        } catch (const std::exception& e) {
            hook->failure = e.what();
        }
        return 0;
    }

    // Installs the hook on the store's connection, or removes it (nullptr).
    static Result<void> install(const MailArchive& store, BeforeStatement* hook) {
        return StoreProbe::with_connection(store, [&](sql::Connection& c) -> Result<void> {
            // A zero mask with a null callback switches tracing off.
            sqlite3_trace_v2(c.raw(), hook ? SQLITE_TRACE_STMT : 0, hook ? &BeforeStatement::on_statement : nullptr,
                             hook);
            return {};
        });
    }
};

TEST_F(AccountAdmin, AccountRemovedWhileItsSyncRunsIsNotWrittenBack) {
    Account account = seed_account("alice");
    for (const char* id : {"<one@example.test>", "<two@example.test>"}) {
        peers_.deliver("alice", raw_message("bob@example.test", "alice@example.test", "Ciao", id));
    }
    // The recount follows the storing of the folder's new messages and of the folder row.
    BeforeStatement hook{"UPDATE folder SET unreadCount", [&] {
        // SQLite keeps foreign key enforcement per connection, so this second connection must turn
        // it on for the deletion to reach the account's folders and messages.
        execute_sql("PRAGMA foreign_keys = ON; DELETE FROM account WHERE id = '" + account.id + "';");
    }};
    ASSERT_TRUE(BeforeStatement::install(store_, &hook));
    auto summary = engine_.sync_all_accounts(store_);
    // The hook is a local object and has to be detached before it goes out of scope; the checks
    // below also query the store.
    ASSERT_TRUE(BeforeStatement::install(store_, nullptr));
    // If the statement text ever changes, the hook would not fire and the checks below would no
    // longer test a removal in mid-sync.
    ASSERT_TRUE(hook.fired);
    ASSERT_EQ(hook.failure, "");
    ASSERT_TRUE(summary) << summary.error().full();

    EXPECT_FALSE(*store_.account_by_id(account.id)) << "the sync must not store the removed account again";
    EXPECT_TRUE(store_.load_folders(account.id)->empty());
    // Counts the whole table, because rows left behind without a folder would not show up through
    // load_folders.
    auto messages = StoreProbe::with_connection(store_,
        [](sql::Connection& c) { return sql::query_count(c, "SELECT COUNT(*) FROM message", {}); });
    ASSERT_TRUE(messages) << messages.error().full();
    EXPECT_EQ(*messages, 0);
}

// Whether the thread of this process is blocked in that system call (a
// socket read, a futex wait as on a locked mutex).
bool blocked_in(pid_t thread, long system_call) {
    // Zero means that the thread has not yet published its id.
    if (thread == 0) return false;
    // The kernel writes the system call number first on this line, or the word "running" for a
    // thread that is not blocked. That word does not parse as a number, so the result is then
    // false.
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return static_cast<bool>(syscall >> number) && number == system_call;
}

// The IMAP server accepts the login, then never answers SELECT, until it goes away.
std::vector<std::string> AccountAdmin::edit_during_a_held_sync(Account account,
                                                               const std::function<Result<void>()>& edit) {
    const MailArchive& store = store_;
    SyncEngine& engine = engine_;
    TrustedCertificates trusted(folder_ / "ca-bundle.pem", peers_.ca_file());
    // The last step waits for text the client does not send, which keeps SELECT unanswered and the
    // sync inside its account lock.
    auto imap = std::make_unique<ScriptedPeer>(R"([
        ["send", "* OK ready\r\n"],
        ["expect", "LOGIN"], ["send", "{tag} OK logged in\r\n"],
        ["expect", "SELECT"], ["expect", "never sent"]
    ])");
    // Must follow the creation of the peer: it merges the certificate file SSL_CERT_FILE names at
    // this moment with the CA of the shared peers.
    trusted.add_current();
    // The account is a by-value copy, so the scripted address reaches the store without changing
    // the caller's object.
    account.imapHost = imap->address();
    account.imapPort = imap->port();
    EXPECT_TRUE(store.upsert_account(account));
    Folder inbox{account.id + "|INBOX", account.id, "INBOX", "INBOX", FolderRole::inbox};
    EXPECT_TRUE(store.upsert_folder(inbox));

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> finished;
    bool logged_in = false;
    // Runs the update under the mutex and then wakes the waiter. Both threads and the hook go
    // through it, so finished and logged_in are not written without the lock.
    auto note = [&](auto update) {
        std::lock_guard lock(mutex);
        update();
        changed.notify_all();
    };
    // The stored folder is read after the login, inside the account lock.
    BeforeStatement hook{"FROM folder", [&] { note([&] { logged_in = true; }); }};
    // The hook runs on the sync thread, in the middle of its store access, so it does no more than
    // set the flag.
    EXPECT_TRUE(BeforeStatement::install(store, &hook));

    // Starts at 0, which blocked_in reads as not blocked, so the loop below cannot mistake a
    // thread that has yet to start for a waiting one.
    std::atomic<pid_t> sync_thread{0};
    std::jthread sync([&] {
        sync_thread = gettid();
        (void)engine.sync_folder(store, inbox);  // fails when the server goes away
        note([&] { finished.push_back("sync"); });
    });
    {
        std::unique_lock lock(mutex);
        // The predicate also covers a hook that fired before this wait began.
        changed.wait(lock, [&] { return logged_in; });
    }
    EXPECT_TRUE(BeforeStatement::install(store, nullptr));

    std::atomic<pid_t> editor_thread{0};
    std::jthread editor([&] {
        editor_thread = gettid();
        auto done = edit();
        // A failed edit is recorded with its error, so the comparison with {"sync", "edit"} prints
        // the reason.
        note([&] { finished.push_back(done ? "edit" : "edit failed: " + done.error().full()); });
    });
    // Once the sync waits for SELECT's answer (the store is free), the edit
    // must be parked on the account lock, not done.
    while (!blocked_in(sync_thread, SYS_read) || !blocked_in(editor_thread, SYS_futex)) {
        {
            std::lock_guard lock(mutex);
            // An operation that has already ended will not block again, so the loop stops here. If
            // the edit did not wait for the lock, "edit" comes first in the list and the test
            // fails on the order.
            if (!finished.empty()) break;
        }
        std::this_thread::yield();
    }
    // This has to come before the joins: the sync is reading from this peer, and the edit is
    // waiting for the sync.
    imap.reset();  // the connection drops and the sync ends
    sync.join();
    editor.join();
    // Both threads have been joined, so the list can be read without the mutex.
    return finished;
}

TEST_F(AccountAdmin, AccountEditsWaitForTheOperationHoldingTheAccount) {
    const std::vector<std::string> in_order = {"sync", "edit"};
    Account account = peers_.account("alice");
    // The held sync needs a password to log in with, and the update needs an old one to replace.
    ASSERT_TRUE(store_account_password(account.id, "first"));

    account.displayName = "Alice al lavoro";
    // The sync is given the account under its old name while the edit carries the new one, so
    // finding the new name in the store shows that the edit was written last.
    EXPECT_EQ(edit_during_a_held_sync(peers_.account("alice"),
                                      [&] { return engine_.update_account(store_, account, "second"); }),
              in_order);
    EXPECT_EQ((*store_.account_by_id(account.id))->displayName, "Alice al lavoro");
    EXPECT_EQ(stored_password(account.id), "second");

    // The helper stores the account again with a new scripted peer, then the removal has to wait
    // in the same way. Nothing the ending sync writes may survive it.
    EXPECT_EQ(edit_during_a_held_sync(account, [&] { return engine_.remove_account(store_, account.id); }),
              in_order);
    EXPECT_FALSE(*store_.account_by_id(account.id));
    EXPECT_FALSE(stored_password(account.id));
}

}  // namespace
}  // namespace quillery::testing
