// Waiting for the inbox to change: one IDLE per wait, or polling by EXAMINE.
#pragma once

#include <chrono>
#include <string_view>

#include "core/error.h"
#include "imap/imap_session.h"

namespace quillery::imap {

inline constexpr std::chrono::seconds kPollInterval{30};

// True when the inbox changed within the time-out, false when it did not.
// The wait has one deadline: keep-alive notes of the server do not extend it.
Result<bool> wait_for_change(ImapSession& session, std::string_view inbox_path, bool use_idle,
                             std::chrono::nanoseconds timeout);

}  // namespace quillery::imap
