#pragma once

#include "qui/channel.h"
#include "qui/entity.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

namespace qui {

// Posts fn to the UI thread's event loop.
void run_on_ui(std::function<void()> fn);
// Runs fn on the UI thread after a delay.
void run_after(std::chrono::milliseconds delay, std::function<void()> fn);
// Runs fn on the background thread pool.
void run_in_background(std::function<void()> fn);
// Waits until the pool's work is done or `longest` has passed; false when
// work is still running.
bool wait_for_background_work(std::chrono::milliseconds longest);
// Starts a named thread for long-lived or blocking work; its owner joins it.
// A failure that escapes the body is reported, not thrown.
std::thread start_named_thread(const std::string& name, std::function<void()> body);
// The same thread, detached.
void spawn_thread(const std::string& name, std::function<void()> body);
// Reports a failure that escaped a background task.
void report_background_failure(const std::string& what);

// Runs `work` on the thread pool and hands its result to `done` on the UI
// thread, if the view behind `target` still exists; otherwise the result
// is dropped.
template <class V, class Work, class Done>
void spawn(WeakEntity<V> target, Work work, Done done) {
    using R = std::invoke_result_t<Work>;
    run_in_background([target, work = std::move(work), done = std::move(done)]() mutable {
        std::shared_ptr<R> result;
        try {
            result = std::make_shared<R>(work());
        } catch (const std::exception& e) {
            report_background_failure(e.what());
            return;
        } catch (...) {
            report_background_failure("unknown error");
            return;
        }
        run_on_ui([target, result, done = std::move(done)]() mutable {
            target.update([&](V& view) { done(view, std::move(*result)); });
        });
    });
}

}  // namespace qui
