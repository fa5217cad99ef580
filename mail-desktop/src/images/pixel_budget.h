// A count of pixels that may still be decoded, shared by every decode of one
// document. It only counts down, so concurrent decodes never overdraw it.
#pragma once

#include <atomic>
#include <cstdint>

namespace quillery {

inline constexpr uint64_t kFreshPixelBudget = 16'777'216;

class PixelBudget {
public:
    explicit PixelBudget(uint64_t pixels = kFreshPixelBudget) : remaining_(pixels) {}

    // Takes all the pixels or none of them.
    bool charge(uint64_t pixels) {
        uint64_t left = remaining_.load();
        do {
            if (left < pixels) return false;
        } while (!remaining_.compare_exchange_weak(left, left - pixels));
        return true;
    }

    uint64_t remaining() const { return remaining_.load(); }

private:
    std::atomic<uint64_t> remaining_;
};

}  // namespace quillery
