// One watcher thread per account on its inbox, outside demo mode. A change
// travels over the access channel to the UI thread, which waits 400 ms and
// syncs that account's inbox alone; one sync per account is in flight, and
// changes seen meanwhile cause exactly one more. New mail is announced.
#pragma once

#include "engine/mail_transport.h"
#include "models/folder.h"
#include "models/message.h"
#include "models/store_time.h"
#include "store/mail_archive.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillery {

class MailApp;

inline constexpr std::chrono::milliseconds kInboxChangeDelay{400};
inline constexpr std::uint64_t kAnnouncedInboxMessages = 200;

struct InboxSyncResult {
    std::uint64_t new_messages = 0;
    std::vector<MailMessage> recent_unread;
};

// Start-up: rebuilds the tray menu; outside demo mode opens the access
// channel (once), starts its receiver on the UI thread and the watchers.
void start_access_watch(MailApp& app);

// Stops the watchers of accounts no longer listed and starts one for each new account.
void start_inbox_watchers(MailApp& app);

void sync_inbox_now(MailApp& app, std::string account_id);

// The folder's sync and, when it brought mail, the account's unread inbox
// messages that were not in the store before it and are dated within the
// last day (newest first, among the newest 200).
Result<InboxSyncResult> inbox_sync_job(const Folder& inbox, const MailArchive& store, MailTransport& transport,
                                       const std::function<UtcTime()>& clock = utc_now);

void finish_inbox_sync(MailApp& app, const std::string& account_id, Result<InboxSyncResult> result);

}  // namespace quillery
