/*
 * Ends an account's watch without waiting for its thread, which sees the shared flag and leaves by
 * itself.
 */
#include "watchers/inbox_watch_state.h"

namespace quillery {

void stop_inbox_watch(InboxWatchState& state, const std::string& account_id) {
    auto it = state.watchers.find(account_id);
    if (it == state.watchers.end()) return;
    if (it->second.stop) it->second.stop->store(true);
    state.watchers.erase(it);
    state.syncing.erase(account_id);
    state.sync_again.erase(account_id);
}

}  // namespace quillery
