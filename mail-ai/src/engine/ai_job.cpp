/*
 * Runs a generation on a detached thread and keeps the install status in step with it.
 * start_ai_job hands the sending end of a channel to ai_job_thread and returns the receiving end;
 * the thread streams pieces through forward_token and sends its result last. The thread never
 * touches LocalModelState, so the receiving side has to pass the events to note_job_event for the
 * status to leave Starting.
 */
#include "engine/ai_job.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/named_thread.h"
#include "model/model_files.h"

namespace quillery {

bool forward_token(const CancelFlag& cancel, const Sender<AiEvent>& sender, std::string_view text) {
    if (is_set(cancel)) return false;
    // An empty piece is no reason to stop, so it counts as accepted without an event.
    if (text.empty()) return true;
    return sender.send(ai_event::Token{std::string(text)});
}

std::string ai_job_log_line(const Result<GenerationOutput>& result) {
    if (!result) return "quillery-ai: " + result.error().full() + "\n";
    // The floor keeps a zero duration from being a divisor; 50 tokens in 2 s give 25.0 tok/s.
    const double seconds = std::max(std::chrono::duration<double>(result->generation_time).count(), 0.000001);
    return fmt::format("quillery-ai: {} tokens, {:.1f} tok/s\n", result->generated_tokens,
                       static_cast<double>(result->generated_tokens) / seconds);
}

void ai_job_thread(AiJob job) {
    // Wrapped in a lambda so that each early return still reaches the Finished event below.
    const Result<GenerationOutput> result = [&]() -> Result<GenerationOutput> {
        if (is_set(job.cancel)) return fail(cancelled());
        auto engine = ensure_engine(job.model_path);
        if (!engine) return fail(engine.error());
        job.sender.send(ai_event::Loaded{});
        const TokenSink sink = [&](std::string_view text) { return forward_token(job.cancel, job.sender, text); };
        return run_local_model(*engine, job.request, job.cancel, sink);
    }();
    if (std::getenv("QUILLERY_AI_LOG") != nullptr) std::fputs(ai_job_log_line(result).c_str(), stderr);
    if (result) {
        job.sender.send(ai_event::Finished{*result});
    } else {
        job.sender.send(ai_event::Finished{std::unexpected(result.error().full())});
    }
}

std::expected<Receiver<AiEvent>, std::string> start_ai_job(LocalModelState& state, GenerationRequest request,
                                                           const CancelFlag& cancel) {
    // Has to come first: spec and models_folder are dereferenced below.
    if (!model_ready(state)) return std::unexpected(std::string(kModelUnavailableText));
    if (!engine_loaded()) state.install_status = install_status::Starting{};
    auto [sender, receiver] = make_channel<AiEvent>();
    AiJob job{model_file_path(*state.spec, *state.models_folder), std::move(request), cancel, std::move(sender)};
    auto started = spawn_named_thread(kAiThreadName, [job = std::move(job)]() mutable { ai_job_thread(std::move(job)); });
    if (!started) {
        // Without a thread no event will come to end Starting, so the status is recomputed here.
        state.install_status = refresh_install_status(state);
        return std::unexpected("Impossibile avviare il motore locale: " + started.error().full());
    }
    return std::move(receiver);
}

void note_job_event(LocalModelState& state, const AiEvent& event) {
    // Any event ends Starting, even a failed Finished. This step runs first because the
    // damaged-file check below accepts only Installed.
    if (std::holds_alternative<install_status::Starting>(state.install_status)) {
        state.install_status = install_status::Installed{};
    }
    const auto* finished = std::get_if<ai_event::Finished>(&event);
    // Only while the file is still taken as installed: a deletion or a
    // download may have replaced it since the job started.
    if (finished && !finished->result && is_damaged_model_error(finished->result.error()) &&
        std::holds_alternative<install_status::Installed>(state.install_status)) {
        state.install_status = install_status::Failed{finished->result.error(), true};
    }
}

}  // namespace quillery
