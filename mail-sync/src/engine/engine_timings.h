// How long the engine's network work may take, beside the 30 s that each
// connect, read and write may wait. The defaults are the program's; tests
// shorten them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "imap/imap_idle.h"
#include "net/tls_stream.h"

namespace quillery {

struct EngineTimings {
    // The inbox watch waits this long at most per wait (one IDLE, or polls).
    std::chrono::milliseconds watch_wait{240'000};
    imap::WaitTimings waits;

    // One folder's synchronisation, from opening it to storing its state.
    // Its traffic is bounded: at most 300 headers and one flag fetch over the
    // 300 newest messages, a few MiB at worst, which a poor mobile link of
    // 64 kbit/s carries in some five minutes; twice that still ends a server
    // that trickles bytes, which the per-read time-out never would.
    std::chrono::milliseconds folder_sync_deadline{600'000};
    // A send (and the later filing of a Sent copy kept aside): ten minutes
    // for the dialogue, plus the time the message's bytes take at the
    // slowest upload worth serving, 128 kbit/s, once for the submission and
    // once for the copy appended to Sent. A 50 MiB attachment may so take
    // hours; a small mail gets ten minutes and some seconds.
    std::chrono::milliseconds transfer_deadline_base{600'000};
    std::uint64_t slowest_upload_bytes_per_second = 16 * 1024;
    // QUIT after the accepted data: its answer changes nothing.
    std::chrono::milliseconds quit_wait{2'000};

    net::Deadline folder_sync_ends() const { return std::chrono::steady_clock::now() + folder_sync_deadline; }
    // The deadline of work that moves `bytes` `times` times.
    net::Deadline transfer_ends(std::size_t bytes, unsigned times) const {
        const auto seconds = static_cast<std::int64_t>(bytes * times / slowest_upload_bytes_per_second);
        return std::chrono::steady_clock::now() + transfer_deadline_base + std::chrono::seconds(seconds);
    }
};

}  // namespace quillery
