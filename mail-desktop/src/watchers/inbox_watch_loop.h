// The body of one account's watcher thread: it keeps the account's inbox
// watch running, reports every change over the access channel, and backs off
// after a failure (10, 20, 40 ... 300 s; 5 s after a watch that had lasted
// more than a minute), waiting in one-second steps so a stop is seen soon.
#pragma once

#include "core/channel.h"
#include "engine/mail_transport.h"
#include "store/mail_archive.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quillery {

// The thread name every watcher thread carries (a Linux thread name holds 15 bytes).
inline constexpr const char* kInboxWatchThreadName = "quillery-inbox";

inline constexpr std::uint32_t kFirstBackoffSeconds = 5;
inline constexpr std::uint32_t kLongestBackoffSeconds = 300;
inline constexpr std::chrono::seconds kLongWatch{60};

// The monotonic clock and the one-second sleep of the loop; tests play both by hand.
struct WatchClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<void()> sleep_one_second = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
};

// What one watcher thread owns.
struct WatcherThreadState {
    std::string account_id;
    StopFlag stop;
    std::shared_ptr<MailTransport> transport;
    MailArchive store;
    Sender<std::string> changes;
};

// The wait after a failed watch of the given length; `stored` is the loop's
// remembered wait and is updated.
std::uint32_t next_backoff_seconds(std::uint32_t& stored, std::chrono::steady_clock::duration watch_length);

void inbox_watch_loop(WatcherThreadState state, const WatchClock& clock = {});

}  // namespace quillery
