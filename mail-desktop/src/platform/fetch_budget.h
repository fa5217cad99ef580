// The time and the cancel flag one fetch (or a run of fetches) runs under.
#pragma once

#include <chrono>
#include <optional>

#include "core/cancellation.h"

namespace quillery {

struct FetchBudget {
    using Clock = std::chrono::steady_clock;

    CancelFlag cancel;
    Clock::time_point deadline;

    // The time left; none once cancelled or past the deadline.
    std::optional<std::chrono::milliseconds> remaining() const {
        if (is_set(cancel)) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) return std::nullopt;
        return left;
    }
};

}  // namespace quillery
