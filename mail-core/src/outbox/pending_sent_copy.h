// The copy for the Sent folder of a mail the SMTP server accepted, kept in
// the store from the acceptance until it is filed there, so that a network
// fault or a restart never loses it.
#pragma once

#include <optional>
#include <string>

#include "models/store_time.h"

namespace quillery {

struct PendingSentCopy {
    std::string accountId;
    // The sent mail's Message-ID: a filing whose outcome was not learnt is
    // told from one that never happened by looking it up in Sent.
    std::string messageId;
    std::string subject;
    std::string recipients;
    UtcTime sentAt{};
    // Why the last attempt to file it failed; none before the first.
    std::optional<std::string> lastError;
    // The bytes as sent; empty where only the list is read.
    std::string message;

    bool operator==(const PendingSentCopy&) const = default;
};

}  // namespace quillery
