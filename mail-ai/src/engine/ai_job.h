// AI jobs: one generation on a thread of its own, reporting through a
// channel of events.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/cancellation.h"
#include "core/channel.h"
#include "engine/generation.h"
#include "model/local_model_state.h"

namespace quillery {

namespace ai_event {
struct Loaded {};
struct Token {
    std::string text;
};
struct Finished {
    std::expected<GenerationOutput, std::string> result;
};
}  // namespace ai_event

using AiEvent = std::variant<ai_event::Loaded, ai_event::Token, ai_event::Finished>;

struct AiJob {
    std::filesystem::path model_path;
    GenerationRequest request;
    CancelFlag cancel;
    Sender<AiEvent> sender;
};

// The body of a job's thread: engine, Loaded, the streamed run, Finished.
void ai_job_thread(AiJob job);
// The token sink of a job.
bool forward_token(const CancelFlag& cancel, const Sender<AiEvent>& sender, std::string_view text);
// The log line of a finished job ("quillery-ai: …"), written when
// QUILLERY_AI_LOG is present.
std::string ai_job_log_line(const Result<GenerationOutput>& result);

// Starts the job's thread for a ready model and gives the receiving end of
// its events. Marks the status Starting while no engine is loaded. When the
// model is not ready, or no thread starts, gives the text the requester's
// handler receives as Finished (the first untranslated: the caller translates
// it), and the status is read again from the disk after a failed start.
std::expected<Receiver<AiEvent>, std::string> start_ai_job(LocalModelState& state, GenerationRequest request,
                                                           const CancelFlag& cancel);

inline constexpr const char* kModelUnavailableText = "Modello locale non disponibile.";

// The status step every event of a job applies first: Starting becomes
// Installed once the engine answered, and a load that found the installed
// file damaged turns it into a Failed status that says so.
void note_job_event(LocalModelState& state, const AiEvent& event);

}  // namespace quillery
