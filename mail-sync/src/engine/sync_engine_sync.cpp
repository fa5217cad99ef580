/*
 * Synchronises all stored accounts or a single folder. The full run passes each account to
 * sync_account, notes failures in the summary and goes on; the single-folder run takes the account
 * lock, logs in itself and returns the first error.
 */
#include "engine/account_sync.h"
#include "engine/folder_sync.h"
#include "engine/operation_frame.h"
#include "engine/sync_engine.h"
#include "store/mail_archive.h"

namespace quillery {

Result<SyncSummary> SyncEngine::sync_all_accounts(const MailArchive& store) {
    auto accounts = store.load_accounts();
    if (!accounts) return fail(accounts.error());
    SyncSummary summary;
    for (const Account& listed : *accounts) {
        AccountSyncOutcome outcome = sync_account(account_lock_table_, store, listed.id, timings_);
        // Added before the error is looked at, so new messages reported alongside a failure still
        // count.
        summary.new_messages += outcome.new_messages;
        if (outcome.error) summary.record_failure(listed.displayName, *outcome.error);
    }
    return summary;
}

Result<std::uint64_t> SyncEngine::sync_folder(const MailArchive& store, const Folder& folder) {
    auto held = account_lock_table_.lock_account(folder.accountId);
    if (!held) return fail(held.error());
    auto account = stored_account(store, folder.accountId);
    if (!account) return fail(account.error());
    auto session = log_in_to_account(*account);
    if (!session) return fail(session.error());
    return sync_stored_folder(store, account->id, folder.id, **session, timings_);
}

}  // namespace quillery
