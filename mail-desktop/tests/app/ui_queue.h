// The UI thread's queue for tests whose peers answer on threads of their own:
// those threads post here, and the test runs what arrived when it chooses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quillery::test {

class UiQueue {
public:
    void push(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
        arrived_.notify_all();
    }
    // Waits, at most `timeout`, until something was posted.
    bool wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
    }
    // Runs the oldest post; false when there was none.
    bool run_one() {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return false;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
        return true;
    }
    // Runs what was posted so far; true when there was something.
    bool run_queued() {
        std::deque<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(queue_);
        }
        for (auto& fn : taken) fn();
        return !taken.empty();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace quillery::test
