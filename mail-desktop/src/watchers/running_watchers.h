// The watcher threads still running, so the program's end can wait for them
// to leave their IDLE and log out before the store is closed: a thread cut
// off at exit would drop its connection and keep its TLS state to the end.
#pragma once

#include <chrono>

namespace quillery {

// Held by a watcher thread for as long as it runs.
class RunningWatcher {
public:
    RunningWatcher();
    ~RunningWatcher();
    RunningWatcher(const RunningWatcher&) = delete;
    RunningWatcher& operator=(const RunningWatcher&) = delete;
};

// Waits, at most `longest`, until no watcher thread runs; true when none does.
bool wait_for_watchers_to_end(std::chrono::milliseconds longest);

}  // namespace quillery
