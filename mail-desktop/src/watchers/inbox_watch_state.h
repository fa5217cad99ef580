// What the shell keeps of the inbox watchers: one stop flag per watched
// account, the syncs in flight and owed, the ids already announced, and the
// channel the watcher threads report changes on.
#pragma once

#include "core/channel.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quillery {

struct InboxWatch {
    std::shared_ptr<std::atomic<bool>> stop;
};

struct InboxWatchState {
    std::unordered_map<std::string, InboxWatch> watchers;
    std::unordered_set<std::string> syncing, sync_again;
    std::unordered_set<std::string> announced_ids;
    // Present while watching is on (never in demo mode); the receiving end lives as long as MailApp.
    std::optional<Sender<std::string>> access_sender;
    std::shared_ptr<void> change_receiver;
};

// Stops and forgets the watcher of an account (the account was removed).
void stop_inbox_watch(InboxWatchState& state, const std::string& account_id);

}  // namespace quillery
