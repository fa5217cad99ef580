#include "app/view_states.h"

#include <algorithm>

namespace quillery {

void set_outbox_items(OutboxState& outbox, std::vector<OutboxItem> items) {
    outbox.items = std::move(items);
    if (!outbox.undo_send) return;
    const auto it = std::find_if(outbox.items.begin(), outbox.items.end(),
                                 [&](const OutboxItem& item) { return item.id == outbox.undo_send->item_id; });
    if (it == outbox.items.end() || it->status != OutboxStatus::queued) outbox.undo_send.reset();
}

void stop_inbox_watch(InboxWatchState& state, const std::string& account_id) {
    auto it = state.watchers.find(account_id);
    if (it == state.watchers.end()) return;
    if (it->second.stop) it->second.stop->store(true);
    state.watchers.erase(it);
    state.syncing.erase(account_id);
    state.sync_again.erase(account_id);
}

}  // namespace quillery
