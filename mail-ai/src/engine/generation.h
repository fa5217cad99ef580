// One request to the local model and the run that turns it into text.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/cancellation.h"
#include "core/error.h"
#include "engine/ai_engine.h"

namespace quillery {

struct LocalModelState;

inline constexpr std::size_t MAX_AI_TEXT_BYTES = 65536;

struct GenerationRequest {
    std::string system;
    std::string prompt;
    std::uint32_t max_tokens = 0;      // 1..=2048
    float temperature = 0;             // 0..=2; 0 is greedy
    std::uint32_t context_tokens = 0;  // 512..=8192
    std::uint32_t seed = 0;
};

struct GenerationOutput {
    std::string text;  // trimmed
    std::chrono::nanoseconds prompt_time{};
    std::chrono::nanoseconds generation_time{};
    std::uint64_t prompt_tokens = 0;
    std::uint64_t generated_tokens = 0;
};

// Receives each non-empty piece; false stops the run as cancelled.
using TokenSink = std::function<bool(std::string_view)>;

// Streams one request on a shared engine; a second run on the same engine
// while one runs is refused at once.
Result<GenerationOutput> run_local_model(const std::shared_ptr<AiEngine>& engine, const GenerationRequest& request,
                                         const CancelFlag& cancel, const TokenSink& sink);

// Runs a request to the end on the calling thread, loading the engine itself.
std::expected<GenerationOutput, std::string> run_local_model_blocking(const LocalModelState& state,
                                                                      const GenerationRequest& request);

}  // namespace quillery
