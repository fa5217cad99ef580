/*
 * Clears view state kept in MailApp for things that are gone: messages and watched accounts.
 */
#include "app/view_states.h"

#include <algorithm>

namespace quillery {

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void forget_reader_messages(ReaderState& reader, const std::vector<std::string>& ids) {
    // An empty reader, or one showing another message, is left untouched, its generation included.
    if (!reader.open_message_id || !contains(ids, *reader.open_message_id)) return;
    reader.inline_images.erase(*reader.open_message_id);
    reader.open_message_id.reset();
    reader.loading_body_id.reset();
    reader.downloading_attachment.reset();
    ++reader.generation;
}

void stop_inbox_watch(InboxWatchState& state, const std::string& account_id) {
    auto it = state.watchers.find(account_id);
    if (it == state.watchers.end()) return;
    // Raised before the erase, which drops this map's hold on the flag.
    if (it->second.stop) it->second.stop->store(true);
    state.watchers.erase(it);
    state.syncing.erase(account_id);
    state.sync_again.erase(account_id);
}

}  // namespace quillery
