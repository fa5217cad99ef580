// Adding, editing, removing and testing accounts: the record in the store
// and the password in the keyring stay consistent when either write fails.
#include <optional>
#include <string>

#include "credentials/account_passwords.h"
#include "engine_peers.h"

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

}  // namespace
}  // namespace quillery::testing
