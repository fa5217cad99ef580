// Waiting for the inbox to change: one IDLE held open for the whole wait, or
// polling by EXAMINE.
#pragma once

#include <chrono>
#include <string_view>

#include "core/cancellation.h"
#include "core/error.h"
#include "imap/imap_session.h"

namespace quillery::imap {

inline constexpr std::chrono::seconds kPollInterval{30};

struct WaitTimings {
    // How soon a wait sees its stop flag set: the socket is waited on in
    // slices this long while the IDLE stays open.
    std::chrono::milliseconds stop_check{1'000};
    // An IDLE open this long is ended and sent again, within the 30 minutes
    // after which a server may drop an idle client.
    std::chrono::milliseconds idle_renewal{1'740'000};
};

// True when the inbox changed within the time-out, false when it did not.
// The wait has one deadline: keep-alive notes of the server do not extend it.
// With IDLE, DONE is sent only when the wait ends (a change, the time-out or
// a stop) and to renew the IDLE. A set stop flag ends the wait early, as if
// nothing had changed.
Result<bool> wait_for_change(ImapSession& session, std::string_view inbox_path, bool use_idle,
                             std::chrono::nanoseconds timeout, const CancelFlag& stop = {},
                             const WaitTimings& timings = {});

}  // namespace quillery::imap
