// Account passwords against a private gnome-keyring Secret Service.
#include <gtest/gtest.h>

#include "credentials/account_passwords.h"
#include "mail_peers.h"

namespace quillery {
namespace {

// First, before libsecret has connected to any service in this process.
TEST(AccountPasswordsWithoutStore, ReadFailsWithTheUnavailableText) {
    // The last argument replaces a session bus address that is already set, so the read has no bus
    // to reach.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    auto read = read_account_password("acc");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "Archivio credenziali non disponibile");
}

class AccountPasswords : public ::testing::Test {
protected:
    testing::SecretServicePeer keyring;
};

TEST_F(AccountPasswords, StoreReadReplaceAndDelete) {
    EXPECT_EQ(kCredentialService.size(), 23u);
    auto missing = read_account_password("never-stored");
    ASSERT_TRUE(missing) << missing.error().full();
    // An entry that was never stored is a successful read holding an empty optional, unlike an
    // unreachable store, which is an error.
    EXPECT_FALSE(*missing);

    ASSERT_TRUE(store_account_password("acc-1", "first"));
    ASSERT_TRUE(store_account_password("acc-2", "pässwörd ✓"));
    ASSERT_TRUE(store_account_password("acc-1", "second"));
    // The first dereference opens the Result, the arrow opens the optional inside it. "second"
    // shows that storing again under one id replaces the password.
    EXPECT_EQ((*read_account_password("acc-1"))->view(), "second");
    EXPECT_EQ((*read_account_password("acc-2"))->view(), "pässwörd ✓");

    ASSERT_TRUE(delete_account_password("acc-1"));
    // Deleting an entry that is already gone succeeds as well, so callers need not look first.
    EXPECT_TRUE(delete_account_password("acc-1"));
    EXPECT_FALSE(*read_account_password("acc-1"));
    EXPECT_TRUE(*read_account_password("acc-2"));
}

}  // namespace
}  // namespace quillery
