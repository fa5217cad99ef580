/*
 * Adds, changes, removes and tests mail accounts across two places: the credential store for the
 * password and the archive for the account. When adding or changing, the password is written first
 * and put back if the archive refuses the account. Change and removal run under the account's
 * lock; adding and testing do not take it. Testing writes to neither place.
 */
#include <optional>

#include "credentials/account_passwords.h"
#include "engine/sync_engine.h"
#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "smtp/smtp_client.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

// Puts the credential store back as it was before a password change.
void restore_password(const std::string& account_id, const std::optional<SecretString>& previous) {
    // An empty previous means there was no password before, so going back means deleting the new
    // one. Results are dropped, so the caller reports the archive's error.
    if (previous) {
        (void)store_account_password(account_id, previous->view());
    } else {
        (void)delete_account_password(account_id);
    }
}

}  // namespace

Result<void> SyncEngine::add_account(const MailArchive& store, const Account& account, std::string_view password) {
    if (auto saved = store_account_password(account.id, password); !saved) return saved;
    if (auto stored = store.upsert_account(account); !stored) {
        (void)delete_account_password(account.id);
        return stored;
    }
    return {};
}

Result<void> SyncEngine::update_account(const MailArchive& store, const Account& account,
                                        std::optional<std::string_view> new_password) {
    auto held = account_lock_table_.lock_account(account.id);
    if (!held) return fail(held.error());

    bool password_changed = false;
    std::optional<SecretString> previous;
    if (new_password && !new_password->empty()) {
        // The old password must be read before it is overwritten, as restore_password needs it. A
        // failed read stops here with nothing changed.
        auto current = read_account_password(account.id);
        if (!current) return fail(current.error());
        previous = std::move(*current);
        if (auto saved = store_account_password(account.id, *new_password); !saved) return saved;
        password_changed = true;
    }
    if (auto stored = store.upsert_account(account); !stored) {
        // Without a new password the credential store was not touched, and restoring with an empty
        // previous would delete the password still in use.
        if (password_changed) restore_password(account.id, previous);
        return fail(stored.error().context("Impossibile salvare la casella"));
    }
    return {};
}

Result<void> SyncEngine::remove_account(const MailArchive& store, const std::string& account_id) {
    {
        // The inner block ends the lock's life before the table entry is removed below.
        auto held = account_lock_table_.lock_account(account_id);
        if (!held) return fail(held.error());
        if (auto deleted = delete_account_password(account_id); !deleted) return deleted;
        if (auto deleted = store.delete_account(account_id); !deleted) {
            return fail(deleted.error().context("Impossibile eliminare i dati locali della casella"));
        }
    }
    // A poisoned table keeps the entry; the account is gone all the same.
    (void)account_lock_table_.remove(account_id);
    return {};
}

Result<void> SyncEngine::test_account(const Account& account, std::string_view password) {
    auto session = imap::connect_imap(account, password);
    if (!session) return fail(session.error());
    // A login alone does not pass the test: the folder list must be readable too. Its content is
    // not used.
    if (auto folders = imap::list_folders(**session, account.id); !folders) {
        return fail(folders.error().context("Elenco cartelle IMAP non disponibile"));
    }
    // Reached only when the IMAP side worked, so with both sides failing the caller sees the IMAP
    // error.
    return smtp::test_smtp_connection(account, password);
}

}  // namespace quillery
