// Where the shell runs its background work and timers. The program uses the
// framework's pool and timers; tests hold the work and the timers back and
// release them by hand, so every interleaving can be played exactly.
#pragma once

#include "models/store_time.h"
#include "qui/executor.h"

#include <chrono>
#include <functional>
#include <string>

namespace quillery {

struct ShellExecutor {
    std::function<void(std::function<void()>)> background = [](std::function<void()> fn) {
        qui::run_in_background(std::move(fn));
    };
    std::function<void(std::function<void()>)> to_ui = [](std::function<void()> fn) { qui::run_on_ui(std::move(fn)); };
    std::function<void(std::chrono::milliseconds, std::function<void()>)> after =
        [](std::chrono::milliseconds delay, std::function<void()> fn) { qui::run_after(delay, std::move(fn)); };
    // A detached, named thread for long-lived or blocking work (the inbox
    // watchers, the update fetches).
    std::function<void(const std::string&, std::function<void()>)> thread =
        [](const std::string& name, std::function<void()> body) { qui::spawn_thread(name, std::move(body)); };
    // The clocks of the timers' world: the system's time and a monotonic one.
    std::function<UtcTime()> utc_now = [] { return quillery::utc_now(); };
    std::function<std::chrono::steady_clock::time_point()> steady_now = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace quillery
