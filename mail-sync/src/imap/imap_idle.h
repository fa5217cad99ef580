// Waiting for the inbox to change: one IDLE per wait, or polling by EXAMINE.
#pragma once

#include <chrono>
#include <string_view>

#include "core/cancellation.h"
#include "core/error.h"
#include "imap/imap_session.h"

namespace quillery::imap {

inline constexpr std::chrono::seconds kPollInterval{30};
// How soon a wait sees its stop flag set.
inline constexpr std::chrono::seconds kStopCheckInterval{1};

// True when the inbox changed within the time-out, false when it did not.
// The wait has one deadline: keep-alive notes of the server do not extend it.
// A set stop flag ends the wait early, as if nothing had changed.
Result<bool> wait_for_change(ImapSession& session, std::string_view inbox_path, bool use_idle,
                             std::chrono::nanoseconds timeout, const CancelFlag& stop = {});

}  // namespace quillery::imap
