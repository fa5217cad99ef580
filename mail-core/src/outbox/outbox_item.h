// One queued outgoing mail, a row of the outbox table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/store_time.h"

namespace quillery {

enum class OutboxStatus { queued, sending, failed };

// "queued", "sending" or "failed", as stored and bound.
std::string_view outbox_status_text(OutboxStatus status);
// Exactly "queued" or "sending"; any other text reads as failed.
OutboxStatus outbox_status_from_text(std::string_view text);

struct OutboxItem {
    std::string id;
    std::string accountId;
    UtcTime sendAt{};
    bool scheduled = false;
    OutboxStatus status = OutboxStatus::queued;
    std::optional<std::string> error;
    UtcTime createdAt{};
    std::string subject;
    std::string recipients;
    // JSON texts owned by the composer and the outbox pump; stored unchanged.
    std::string mail;
    std::string composer;
    // When the SMTP server accepted the mail: from then on it has left, and
    // nothing may send it again, whatever happens before its Sent copy.
    std::optional<UtcTime> acceptedAt;

    bool operator==(const OutboxItem&) const = default;
};

}  // namespace quillery
