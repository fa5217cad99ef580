// The one guarded fetch of the updater (feed and package): GET only, the
// program's own User-Agent, no proxy, no redirect or status handling left to
// the HTTP client. Redirects are followed here, at most five, each checked by
// the address rule; one time budget covers every hop and the body.
#pragma once

#include "core/error.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillery {

inline constexpr int kMaxUpdateRedirects = 5;

// Receives the successful response's body in order; an error stops the
// transfer and becomes the fetch's error.
using UpdateBodySink = std::function<Result<void>(std::string_view chunk)>;

// The monotonic clock the budget is measured on; tests drive their own.
using UpdateClock = std::function<std::chrono::steady_clock::time_point()>;

struct UpdateFetchLimits {
    std::chrono::seconds budget;
    // More body bytes than this fail the fetch once the sink has had this many.
    std::uint64_t body_limit = 0;
};

// Blocking; for worker threads only.
Result<void> fetch_update(std::string_view url, UpdateFetchLimits limits, const UpdateBodySink& sink,
                          const UpdateClock& clock = {});

// The whole body as text, which must be valid UTF-8.
Result<std::string> fetch_update_text(std::string_view url, UpdateFetchLimits limits, const UpdateClock& clock = {});

}  // namespace quillery
