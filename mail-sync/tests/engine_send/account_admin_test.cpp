// Adding, editing, removing and testing accounts: the record in the store
// and the password in the keyring stay consistent when either write fails.
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "credentials/account_passwords.h"
#include "engine_peers.h"
#include "store/sqlite_connection.h"

namespace quillery::testing {
namespace {

constexpr const char* kRefuseAccountWrites =
    "CREATE TRIGGER refuse_insert BEFORE INSERT ON account BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END;"
    "CREATE TRIGGER refuse_update BEFORE UPDATE ON account BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END;";

class AccountAdmin : public EngineTest {
protected:
    std::optional<std::string> stored_password(const std::string& account_id) {
        auto password = read_account_password(account_id);
        EXPECT_TRUE(password) << password.error().full();
        if (!password || !*password) return std::nullopt;
        return std::string((*password)->view());
    }
};

TEST_F(AccountAdmin, AddUpdateAndRemoveKeepRecordAndPasswordTogether) {
    Account account = peers_.account("alice");
    ASSERT_TRUE(engine_.add_account(store_, account, "first"));
    EXPECT_EQ(stored_password(account.id), "first");
    EXPECT_EQ(**store_.account_by_id(account.id), account);

    account.displayName = "Alice al lavoro";
    for (std::optional<std::string_view> unchanged : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
        ASSERT_TRUE(engine_.update_account(store_, account, unchanged));
        EXPECT_EQ(stored_password(account.id), "first");
    }
    EXPECT_EQ((*store_.account_by_id(account.id))->displayName, "Alice al lavoro");
    ASSERT_TRUE(engine_.update_account(store_, account, "second"));
    EXPECT_EQ(stored_password(account.id), "second");

    ASSERT_TRUE(store_.upsert_folder(Folder{account.id + "|INBOX", account.id, "INBOX", "INBOX", FolderRole::inbox}));
    ASSERT_TRUE(engine_.remove_account(store_, account.id));
    EXPECT_FALSE(stored_password(account.id));
    EXPECT_FALSE(*store_.account_by_id(account.id));
    EXPECT_TRUE(store_.load_folders(account.id)->empty());

    // The lock entry went with the account; the id can be used again.
    ASSERT_TRUE(engine_.add_account(store_, account, "third"));
    ASSERT_TRUE(engine_.update_account(store_, account, "fourth"));
    EXPECT_EQ(stored_password(account.id), "fourth");
}

TEST_F(AccountAdmin, FailedRecordSaveRestoresTheCredentialStore) {
    Account with_password = peers_.account("alice");
    Account without_password = peers_.account("bob");
    ASSERT_TRUE(engine_.add_account(store_, with_password, "old"));
    ASSERT_TRUE(store_.upsert_account(without_password));
    execute_sql(kRefuseAccountWrites);

    Account added = with_password;
    added.id = "acct-new";
    auto add = engine_.add_account(store_, added, "segreta");
    ASSERT_FALSE(add);
    EXPECT_NE(add.error().full().find("scrittura rifiutata"), std::string::npos) << add.error().full();
    EXPECT_FALSE(stored_password(added.id));

    struct Case {
        Account account;
        std::optional<std::string> password_after;
    };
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
    execute_sql("CREATE TRIGGER refuse_delete BEFORE DELETE ON account "
                "BEGIN SELECT RAISE(ABORT, 'cancellazione rifiutata'); END;");

    auto removed = engine_.remove_account(store_, account.id);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "Impossibile eliminare i dati locali della casella");
    EXPECT_NE(removed.error().full().find("cancellazione rifiutata"), std::string::npos) << removed.error().full();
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
    EXPECT_EQ(wrong.error().full().find("sbagliata"), std::string::npos);

    Account wrong_port = account;
    wrong_port.smtpPort = 2525;
    EXPECT_EQ(engine_.test_account(wrong_port, MailPeers::password("alice")).error().full(),
              "SMTP: usare 465 per TLS oppure 587 per STARTTLS obbligatorio");

    EXPECT_TRUE(store_.load_accounts()->empty());
    EXPECT_FALSE(stored_password(account.id));
}

// Runs an action once, just before the store's connection starts its first
// message write; no write lock is held then, so a second connection can write.
struct BeforeFirstMessageWrite {
    std::function<void()> action;
    bool fired = false;
    std::string failure;

    static int on_statement(unsigned, void* self, void* statement, void*) {
        auto* hook = static_cast<BeforeFirstMessageWrite*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (hook->fired || sql == nullptr || std::strncmp(sql, "UPDATE message SET", 18) != 0) return 0;
        hook->fired = true;
        try {
            hook->action();
        } catch (const std::exception& e) {
            hook->failure = e.what();
        }
        return 0;
    }
};

TEST_F(AccountAdmin, AccountRemovedWhileItsSyncRunsIsNotWrittenBack) {
    Account account = seed_account("alice");
    for (const char* id : {"<one@example.test>", "<two@example.test>"}) {
        peers_.deliver("alice", raw_message("bob@example.test", "alice@example.test", "Ciao", id));
    }
    BeforeFirstMessageWrite hook;
    hook.action = [&] { execute_sql("PRAGMA foreign_keys = ON; DELETE FROM account WHERE id = '" + account.id + "';"); };
    auto trace = [&](BeforeFirstMessageWrite* state) {
        return store_.with_connection([&](sql::Connection& c) -> Result<void> {
            sqlite3_trace_v2(c.raw(), state ? SQLITE_TRACE_STMT : 0, state ? &BeforeFirstMessageWrite::on_statement : nullptr,
                             state);
            return {};
        });
    };
    ASSERT_TRUE(trace(&hook));
    auto summary = engine_.sync_all_accounts(store_);
    ASSERT_TRUE(trace(nullptr));
    ASSERT_TRUE(hook.fired);
    ASSERT_EQ(hook.failure, "");
    ASSERT_TRUE(summary) << summary.error().full();

    EXPECT_FALSE(*store_.account_by_id(account.id)) << "the sync must not store the removed account again";
    EXPECT_TRUE(store_.load_folders(account.id)->empty());
    auto messages = store_.with_connection(
        [](sql::Connection& c) { return sql::query_count(c, "SELECT COUNT(*) FROM message", {}); });
    ASSERT_TRUE(messages) << messages.error().full();
    EXPECT_EQ(*messages, 0);
}

}  // namespace
}  // namespace quillery::testing
