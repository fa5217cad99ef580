// How the desktop starts the model's worker threads and sets up the
// download's HTTP client, and what it does once a download has installed the
// model. The program keeps the defaults; a test swaps in a loopback-friendly
// client or runs the thread bodies itself.
#pragma once

#include "core/error.h"
#include "engine/named_thread.h"
#include "model/range_fetch.h"

#include <functional>
#include <string_view>

namespace quillery {

using ThreadStarter = std::function<Result<void>(std::string_view name, std::function<void()> body)>;

struct ModelInstallOptions {
    HttpSettings http;
    ThreadStarter start_thread = spawn_named_thread;
    // Runs the AI requests that waited for the model.
    std::function<void()> on_installed;
};

}  // namespace quillery
