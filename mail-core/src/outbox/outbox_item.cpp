/*
 * Converts the outbox status to its stored text and back, with "failed" as the fallback both ways.
 */
#include "outbox/outbox_item.h"

namespace quillery {

std::string_view outbox_status_text(OutboxStatus status) {
    switch (status) {
        case OutboxStatus::queued: return "queued";
        case OutboxStatus::sending: return "sending";
        case OutboxStatus::failed: return "failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "failed";
}

OutboxStatus outbox_status_from_text(std::string_view text) {
    if (text == "queued") return OutboxStatus::queued;
    if (text == "sending") return OutboxStatus::sending;
    return OutboxStatus::failed;
}

}  // namespace quillery
