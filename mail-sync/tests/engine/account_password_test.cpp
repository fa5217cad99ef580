// The password step of the operation frame against a private gnome-keyring.
#include <gtest/gtest.h>

#include "credentials/account_passwords.h"
#include "engine/operation_frame.h"
#include "mail_peers.h"

namespace quillery {
namespace {

class AccountPassword : public ::testing::Test {
protected:
    testing::SecretServicePeer keyring;
};

TEST_F(AccountPassword, ReadPerOperationAndMissingEntryNamed) {
    ASSERT_TRUE(store_account_password("acc-1", "segreta"));
    auto stored = account_password("acc-1");
    ASSERT_TRUE(stored) << stored.error().full();
    EXPECT_EQ(stored->view(), "segreta");

    ASSERT_TRUE(delete_account_password("acc-1"));
    auto deleted = account_password("acc-1");
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().full(), "Password dell'account non presente nell'archivio credenziali");
}

// The password is looked up while the connection is set up; a missing one is
// still the error told, whatever the connection does.
TEST_F(AccountPassword, LoginTellsAMissingPasswordBeforeAServerFailure) {
    Account account;
    account.id = "acc-2";
    account.username = "me";
    account.imapHost = "";  // refused before any connection
    account.imapPort = 993;
    auto missing = log_in_to_account(account);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().full(), "Password dell'account non presente nell'archivio credenziali");

    ASSERT_TRUE(store_account_password("acc-2", "segreta"));
    auto refused = log_in_to_account(account);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().full(), "Server o porta non validi");
}

}  // namespace
}  // namespace quillery
