// One watcher thread per account on its inbox, outside demo mode. A change
// travels over the access channel to the UI thread, which waits 400 ms and
// syncs that account's inbox alone; one sync per account is in flight, and
// changes seen meanwhile cause exactly one more. New mail is handed to the
// program, which announces it.
#pragma once

#include "engine/mail_transport.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"
#include "models/store_time.h"
#include "platform/shell_executor.h"
#include "store/mail_archive.h"
#include "watchers/inbox_watch_state.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillery {

inline constexpr std::chrono::milliseconds kInboxChangeDelay{400};
inline constexpr std::uint64_t kAnnouncedInboxMessages = 200;

struct InboxSyncResult {
    std::uint64_t new_messages = 0;
    std::vector<MailMessage> recent_unread;
};

// What the watchers use of the program around them. Everything on the UI
// thread that runs after the call (a change's delayed sync) runs only while
// `owner`, which holds the watch state, lives.
struct InboxWatchServices {
    MailArchive store;
    std::shared_ptr<MailTransport> transport;
    ShellExecutor executor;
    std::weak_ptr<void> owner;
    // Every folder the program knows now; an account's inbox is looked up at each sync.
    std::function<const std::vector<Folder>&()> folders;
    // Runs a sync off the UI thread and hands its result back on it while the owner lives.
    std::function<void(std::function<Result<InboxSyncResult>()>, std::function<void(Result<InboxSyncResult>)>)> spawn_sync;
    // A sync brought mail: the account's recent unread inbox messages it brought.
    std::function<void(std::vector<MailMessage>)> inbox_changed;
};

// Outside demo mode opens the access channel (once), starts its receiver on
// the UI thread and the watchers.
void start_access_watch(InboxWatchState& watch, bool demo, const std::vector<Account>& accounts,
                        const InboxWatchServices& services);

// Stops the watchers of accounts no longer listed and starts one for each new account.
void start_inbox_watchers(InboxWatchState& watch, const std::vector<Account>& accounts,
                          const InboxWatchServices& services);

void sync_inbox_now(InboxWatchState& watch, const InboxWatchServices& services, std::string account_id);

// The folder's sync and, when it brought mail, the account's unread inbox
// messages that were not in the store before it and are dated within the
// last day (newest first, among the newest 200).
Result<InboxSyncResult> inbox_sync_job(const Folder& inbox, const MailArchive& store, MailTransport& transport,
                                       const std::function<UtcTime()>& clock = utc_now);

void finish_inbox_sync(InboxWatchState& watch, const InboxWatchServices& services, const std::string& account_id,
                       Result<InboxSyncResult> result);

}  // namespace quillery
