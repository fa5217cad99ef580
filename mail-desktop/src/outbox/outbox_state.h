// The outbox engine's state on the UI thread: the queued items, the copies
// still to file in Sent, the undo-send bar and the wake-up.
#pragma once

#include "outbox/outbox_item.h"
#include "outbox/pending_sent_copy.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

// The item whose undo-send bar shows, until its delay ends on the monotonic clock.
struct UndoSendMarker {
    std::string item_id;
    std::chrono::steady_clock::time_point deadline;
};

// The outbox engine's state (app/outbox_engine.cpp), on the UI thread only.
struct OutboxState {
    // As last read from the store, earliest sendAt first; replaced whole.
    std::vector<OutboxItem> items;
    // Copies of sent mail still to be filed in Sent, oldest first, without their bytes.
    std::vector<PendingSentCopy> sent_copies;
    std::optional<UndoSendMarker> undo_send;
    // Raised by every arming of the wake-up; an older timer does nothing.
    std::uint64_t generation = 0;
    // From a claim until its send job has reported: one send at a time.
    bool sending = false;
    // The wait after a claim that failed in the store: 1 s, doubling to 60 s.
    std::chrono::milliseconds claim_backoff{0};
};

}  // namespace quillery
