// Detached worker threads with a name the system shows (at most 15 bytes, the
// Linux limit).
#pragma once

#include <functional>
#include <string_view>

#include "core/error.h"

namespace quillery {

// Thread names of the local AI engine.
inline constexpr std::string_view kAiThreadName = "quillery-ai";
inline constexpr std::string_view kDownloadThreadName = "quillery-dl";
inline constexpr std::string_view kDeleteThreadName = "quillery-del";

void set_current_thread_name(std::string_view name);

// Starts a detached thread running the body under the name; the error holds
// the system's description when no thread could be started.
Result<void> spawn_named_thread(std::string_view name, std::function<void()> body);

}  // namespace quillery
