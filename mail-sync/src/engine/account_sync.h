// Synchronising one account: its folder list, then every folder that plays
// a role, under the account lock; the attempt is recorded on the account.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/error.h"
#include "engine/account_locks.h"
#include "engine/engine_timings.h"
#include "imap/imap_session.h"
#include "models/account.h"
#include "models/folder.h"

namespace quillery {

class MailArchive;

// New messages are counted also when the attempt failed afterwards: they
// were stored and will not be fetched again.
struct AccountSyncOutcome {
    std::uint64_t new_messages = 0;
    std::optional<Error> error;
};

// Refreshes the folder list, then synchronises every stored folder whose role
// is not other, each by its own deadline, then files the Sent copies kept
// for the account and, when it filed any, synchronises Sent once more. A
// folder that fails (one deleted on the server, say) does not stop the
// others; the failures are gathered in the outcome's error. A kept copy that
// cannot be filed stays kept, with its error, and fails nothing here.
AccountSyncOutcome sync_account_folders(const MailArchive& store, const Account& account,
                                        imap::ImapSession& session, const EngineTimings& timings);

// The whole attempt on one account: lock, re-read, log in, synchronise, close
// the session, record lastSyncAt and lastError, release the lock. Lock and
// re-read failures are returned without touching the account record.
AccountSyncOutcome sync_account(AccountLockTable& locks, const MailArchive& store, const std::string& account_id,
                                const EngineTimings& timings);

// One folder's synchronisation, failing as a time-out once the deadline of a
// folder sync has passed.
Result<std::uint64_t> sync_folder_in_time(const MailArchive& store, const Folder& folder, imap::ImapSession& session,
                                          const EngineTimings& timings);

// The same on the folder as the store holds it now: a pass that already
// synchronised it recorded a later lastUID than a copy read before.
Result<std::uint64_t> sync_stored_folder(const MailArchive& store, const std::string& account_id,
                                         const std::string& folder_id, imap::ImapSession& session,
                                         const EngineTimings& timings);

}  // namespace quillery
