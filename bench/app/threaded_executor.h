// Where the shell's background work runs in the benchmarks that measure the
// UI thread: on a thread of its own, as the program's pool runs it, with the
// results waiting in a queue until the benchmark's own thread takes them
// between frames, as the event loop would. Both sides' time is added up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/shell_executor.h"

namespace quillery::bench {

class ThreadedExecutor {
public:
    using Clock = std::chrono::steady_clock;

    ThreadedExecutor() : worker_([this] { work(); }) {}
    ~ThreadedExecutor() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    ThreadedExecutor(const ThreadedExecutor&) = delete;
    ThreadedExecutor& operator=(const ThreadedExecutor&) = delete;

    // Background work and results go through this executor; timers never fire.
    ShellExecutor executor() {
        ShellExecutor shell;
        shell.background = [this](std::function<void()> fn) { post(background_, std::move(fn)); };
        shell.to_ui = [this](std::function<void()> fn) { post(ui_, std::move(fn)); };
        shell.after = [](std::chrono::milliseconds, std::function<void()>) {};
        return shell;
    }

    // On the benchmark's thread: takes the results in until no work is left
    // on either side.
    void settle() {
        for (;;) {
            std::deque<std::function<void()>> results;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return background_.empty() && !running_; });
                results.swap(ui_);
            }
            if (results.empty()) return;
            const auto start = Clock::now();
            for (auto& fn : results) fn();
            ui_time_ += Clock::now() - start;
        }
    }

    Clock::duration background_time() const {
        std::lock_guard lock(mutex_);
        return background_time_;
    }
    Clock::duration ui_time() const { return ui_time_; }

private:
    void post(std::deque<std::function<void()>>& queue, std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            queue.push_back(std::move(fn));
        }
        changed_.notify_all();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !background_.empty(); });
            if (background_.empty()) return;
            std::function<void()> fn = std::move(background_.front());
            background_.pop_front();
            running_ = true;
            lock.unlock();
            const auto start = Clock::now();
            fn();
            const auto spent = Clock::now() - start;
            lock.lock();
            background_time_ += spent;
            running_ = false;
            changed_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> background_, ui_;
    bool running_ = false;
    bool stopping_ = false;
    Clock::duration background_time_{};
    Clock::duration ui_time_{};
    std::thread worker_;
};

}  // namespace quillery::bench
