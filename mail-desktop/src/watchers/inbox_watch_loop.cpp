#include "watchers/inbox_watch_loop.h"

#include <algorithm>

namespace quillery {

std::uint32_t next_backoff_seconds(std::uint32_t& stored, std::chrono::steady_clock::duration watch_length) {
    // A clock that went backwards gives a negative length, which counts as 0.
    if (watch_length > kLongWatch) {
        stored = kFirstBackoffSeconds;
        return stored;
    }
    stored = std::min(stored * 2, kLongestBackoffSeconds);
    return stored;
}

void inbox_watch_loop(WatcherThreadState state, const WatchClock& clock) {
    std::uint32_t stored_wait = kFirstBackoffSeconds;
    const Sender<std::string> changes = state.changes;
    const std::string account_id = state.account_id;
    while (!is_set(state.stop)) {
        const auto started = clock.now();
        auto watched = state.transport->watch_inbox(state.store, state.account_id, state.stop,
                                                    [&changes, &account_id] { (void)changes.send(account_id); });
        if (watched) return;
        // A closed channel has nobody left to tell: the program is done with this account.
        if (!state.changes.is_open()) return;
        const std::uint32_t wait = next_backoff_seconds(stored_wait, clock.now() - started);
        for (std::uint32_t step = 0; step < wait; ++step) {
            if (is_set(state.stop)) return;
            clock.sleep_one_second();
        }
    }
}

}  // namespace quillery
