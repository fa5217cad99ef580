#include "engine/account_sync.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/folder_sync.h"
#include "engine/operation_frame.h"
#include "engine/sent_copy_filing.h"
#include "imap/imap_connect.h"
#include "imap/imap_folders.h"
#include "models/store_time.h"
#include "store/mail_archive.h"

namespace quillery {

namespace {

Error folder_failure(const Folder& folder, Error error) {
    return std::move(error).context(fmt::format("Cartella {}", folder.path));
}

// One failure keeps its chain; several become one line, each in its full form.
Error gathered(const std::vector<Error>& failures) {
    if (failures.size() == 1) return failures.front();
    std::string text;
    for (const Error& failure : failures) {
        if (!text.empty()) text += "; ";
        text += failure.full();
    }
    return Error(std::move(text));
}

// The session is closed when this returns, before the account is recorded.
AccountSyncOutcome sync_with_server(const MailArchive& store, const Account& account, const EngineTimings& timings) {
    auto session = log_in_to_account(account);
    if (!session) return {0, session.error()};
    return sync_account_folders(store, account, **session, timings);
}

// Whether storing the listed folder would change its row: the counters
// are the stored ones either way.
bool differs_from_stored(const Folder& listed, const std::vector<Folder>& stored) {
    auto same = std::find_if(stored.begin(), stored.end(), [&](const Folder& f) { return f.id == listed.id; });
    return same == stored.end() || same->accountId != listed.accountId || same->path != listed.path ||
           same->name != listed.name || same->role != listed.role;
}

// The stored folders after the server's list was saved; only folders that
// are new or changed are written, so a list like the last one writes nothing.
Result<std::vector<Folder>> saved_folder_list(const MailArchive& store, const Account& account,
                                              const std::vector<Folder>& listed) {
    auto stored = store.load_folders(account.id);
    if (!stored) return fail(stored.error());
    std::vector<Folder> changed;
    for (const Folder& folder : listed)
        if (differs_from_stored(folder, *stored)) changed.push_back(folder);
    if (changed.empty()) return stored;
    if (auto saved = store.upsert_folders(changed); !saved) return fail(saved.error());
    return store.load_folders(account.id);
}

// Skipped when the account was deleted meanwhile.
Result<void> record_attempt(const MailArchive& store, const std::string& account_id,
                            const std::optional<Error>& error) {
    auto current = store.account_by_id(account_id);
    if (!current) return fail(current.error());
    if (!*current) return {};
    Account account = std::move(**current);
    account.lastSyncAt = utc_now();
    account.lastError = error ? std::optional(error->full()) : std::nullopt;
    return store.upsert_account(account);
}

}  // namespace

Result<std::uint64_t> sync_folder_in_time(const MailArchive& store, const Folder& folder, imap::ImapSession& session,
                                          const EngineTimings& timings) {
    imap::ScopedDeadline limit(session, timings.folder_sync_ends());
    return sync_folder_contents(store, folder, session);
}

Result<std::uint64_t> sync_stored_folder(const MailArchive& store, const std::string& account_id,
                                         const std::string& folder_id, imap::ImapSession& session,
                                         const EngineTimings& timings) {
    auto stored = stored_folder(store, account_id, folder_id);
    if (!stored) return fail(stored.error());
    return sync_folder_in_time(store, *stored, session, timings);
}

AccountSyncOutcome sync_account_folders(const MailArchive& store, const Account& account,
                                        imap::ImapSession& session, const EngineTimings& timings) {
    auto listed = imap::list_folders(session, account.id);
    if (!listed) return {0, listed.error()};
    auto folders = saved_folder_list(store, account, *listed);
    if (!folders) return {0, folders.error()};

    AccountSyncOutcome outcome;
    std::vector<Error> failures;
    const auto gather = [&](const Folder& folder, Result<std::uint64_t> count) {
        if (count) {
            outcome.new_messages += *count;
        } else {
            failures.push_back(folder_failure(folder, count.error()));
        }
        return count.has_value();
    };
    bool connected = true;
    for (const Folder& folder : *folders) {
        if (folder.role == FolderRole::other) continue;
        if (gather(folder, sync_folder_in_time(store, folder, session, timings))) continue;
        // A lost connection (or one cut at a deadline) would fail every
        // remaining folder the same way.
        connected = session.command("NOOP").has_value();
        if (!connected) break;
    }
    if (const Folder* sent = sent_folder_of(*folders); sent != nullptr && connected &&
                                                       file_kept_copies(session, store, account, *sent, timings) > 0) {
        // The copies just filed reach the store only by a second look at the folder synced above.
        gather(*sent, sync_stored_folder(store, account.id, sent->id, session, timings));
    }
    if (!failures.empty()) outcome.error = gathered(failures);
    return outcome;
}

AccountSyncOutcome sync_account(AccountLockTable& locks, const MailArchive& store, const std::string& account_id,
                                const EngineTimings& timings) {
    auto held = locks.lock_account(account_id);
    if (!held) return {0, held.error()};
    auto account = stored_account(store, account_id);
    if (!account) return {0, account.error()};
    AccountSyncOutcome outcome = sync_with_server(store, *account, timings);
    if (auto recorded = record_attempt(store, account_id, outcome.error); !recorded) outcome.error = recorded.error();
    return outcome;
}

}  // namespace quillery
