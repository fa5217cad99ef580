/*
 * Checks the steps that operations share before they reach a server: finding the account and the
 * folder, and comparing the caller's messages with the folder and the store. It also checks how a
 * sync summary words its failures. All of it runs on an in-memory store, with no server or
 * keyring.
 */
#include <gtest/gtest.h>

#include "engine/mail_transport.h"
#include "engine/operation_frame.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

TEST(SyncSummary, ErrorLineIsNameThenFullErrorChain) {
    SyncSummary summary;
    // The nested errors are written from the outermost to the innermost, joined by ": ", after the
    // account name.
    summary.record_failure("Lavoro", Error("Accesso IMAP fallito", Error("NO [AUTHENTICATIONFAILED] bad", Error("x"))));
    summary.record_failure("Casa", Error("Password dell'account non presente nell'archivio credenziali"));
    EXPECT_EQ(summary.errors, (std::vector<std::string>{
                                  "Lavoro: Accesso IMAP fallito: NO [AUTHENTICATIONFAILED] bad: x",
                                  "Casa: Password dell'account non presente nell'archivio credenziali",
                              }));
    EXPECT_EQ(summary.new_messages, 0u);
}

TEST(OperationFrame, MissingAccountUsesTheOperationsText) {
    auto store = open_memory_store();
    ASSERT_TRUE(store) << store.error().full();
    auto plain = stored_account(*store, "nope");
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().full(), "Account non trovato");
    // The third argument replaces the default text, so a failed send names the sending account.
    auto sending = stored_account(*store, "nope", kSendingAccountNotFound);
    ASSERT_FALSE(sending);
    EXPECT_EQ(sending.error().full(), "Account di invio non trovato");
}

TEST(OperationFrame, FolderLookupAndMembership) {
    auto store = open_memory_store();
    ASSERT_TRUE(store) << store.error().full();
    Folder inbox;
    inbox.id = "f1";
    inbox.accountId = "a1";
    inbox.path = "INBOX";

    auto found = find_folder({inbox}, "f1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, "INBOX");
    auto missing = find_folder({inbox}, "f2");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().full(), "Cartella non trovata");

    MailMessage other_folder;
    other_folder.accountId = "a1";
    other_folder.folderId = "f2";
    MailMessage other_account;
    other_account.accountId = "a2";
    other_account.folderId = "f1";
    // Each message differs from the inbox in one field only, so both the folder and the account
    // have to be compared.
    for (const MailMessage& message : {other_folder, other_account}) {
        auto checked = check_messages_in_folder(*store, inbox, {message});
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().full(), "Il messaggio non appartiene alla cartella selezionata");
    }
    // An empty selection passes, because there is no message to refuse.
    EXPECT_TRUE(check_messages_in_folder(*store, inbox, {}));

    // This message names the right account and folder but was never stored, so it passes the
    // membership check and fails at the store lookup.
    MailMessage gone;
    gone.id = "f1|5";
    gone.accountId = "a1";
    gone.folderId = "f1";
    gone.uid = 5;
    auto stale = check_messages_in_folder(*store, inbox, {gone});
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().full(), "Email non più presente nell'archivio: aggiornare la selezione");
}

}  // namespace
}  // namespace quillery
