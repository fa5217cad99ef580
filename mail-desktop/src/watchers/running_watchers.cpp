/*
 * Counts the living RunningWatcher objects of the whole process, and lets the program's end sleep
 * until the count is zero or time runs out.
 */
#include "watchers/running_watchers.h"

#include <condition_variable>
#include <mutex>

namespace quillery {
namespace {

struct WatcherCount {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

WatcherCount& watcher_count() {
    static WatcherCount count;
    return count;
}

}  // namespace

RunningWatcher::RunningWatcher() {
    WatcherCount& count = watcher_count();
    std::lock_guard lock(count.mutex);
    ++count.running;
}

RunningWatcher::~RunningWatcher() {
    WatcherCount& count = watcher_count();
    {
        std::lock_guard lock(count.mutex);
        --count.running;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    count.ended.notify_all();
}

bool wait_for_watchers_to_end(std::chrono::milliseconds longest) {
    WatcherCount& count = watcher_count();
    std::unique_lock lock(count.mutex);
    // The count is tested before sleeping, so with no watcher running this returns immediately.
    return count.ended.wait_for(lock, longest, [&count] { return count.running == 0; });
}

}  // namespace quillery
