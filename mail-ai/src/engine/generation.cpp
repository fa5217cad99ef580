/*
 * Checks a request, claims the engine and feeds the prompt and then each sampled token through
 * llama.cpp until an end token, a limit, a cancellation or an error. The streaming and the
 * blocking form both go through run_checked into run_admitted; the blocking one loads the engine
 * itself and passes neither flag nor sink, so it cannot be cancelled. The engine's busy lock is
 * held for the whole run, while context, batch and sampler belong to that run alone. A failed or
 * cancelled run returns no text, though the sink may already have received pieces.
 */
#include "engine/generation.h"

#include <llama.h>

#include <cmath>

#include "engine/chat_prompt.h"
#include "model/local_model_state.h"

namespace quillery {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTooLong = "Il testo è troppo lungo per il modello locale";

// Frees what a run has created so far on every way out of run_admitted. The batch needs its own
// flag because it is a plain struct with no null state.
struct RunResources {
    llama_context* context = nullptr;
    llama_batch batch{};
    bool batch_made = false;
    llama_sampler* sampler = nullptr;
    ~RunResources() {
        if (sampler) llama_sampler_free(sampler);
        if (batch_made) llama_batch_free(batch);
        if (context) llama_free(context);
    }
};

Result<void> check_request(const GenerationRequest& request) {
    const std::size_t total = request.system.size() + request.prompt.size();
    // The first comparison catches a sum that wrapped around; exactly 65536 bytes still pass.
    if (total < request.system.size() || total > MAX_AI_TEXT_BYTES) return fail(kTooLong);
    const bool valid = request.context_tokens >= 512 && request.context_tokens <= 8192 && request.max_tokens >= 1 &&
                       request.max_tokens <= 2048 && std::isfinite(request.temperature) &&
                       request.temperature >= 0.0F && request.temperature <= 2.0F;
    if (!valid) return fail("Parametri del modello locale non validi");
    return {};
}

// The chain owns the samplers added to it, so freeing the chain frees them all. Their order
// matters: penalties, top-k and top-p shape the candidates, temperature rescales what is left, and
// the seeded draw has to be last because it picks the token. The greedy form ignores the seed.
llama_sampler* new_sampler(const AiEngine& engine, const GenerationRequest& request) {
    if (request.temperature <= 0.0F) return llama_sampler_init_greedy();
    llama_sampler* chain = llama_sampler_chain_init(llama_sampler_chain_default_params());
    const int32_t n_vocab = llama_vocab_n_tokens(llama_model_get_vocab(engine.model));
    llama_sampler_chain_add(chain, llama_sampler_init_penalties(n_vocab, 64, 1.05F, 0.0F, 0.0F));
    llama_sampler_chain_add(chain, llama_sampler_init_top_k(20));
    llama_sampler_chain_add(chain, llama_sampler_init_top_p(0.8F, 1));
    llama_sampler_chain_add(chain, llama_sampler_init_temp(request.temperature));
    llama_sampler_chain_add(chain, llama_sampler_init_dist(request.seed));
    return chain;
}

// Text of only white space gives an empty string. In " \nCiao \n" the first kept byte is 2 and the
// last is 5, so 4 bytes are copied. Streamed pieces are not trimmed, so together they can differ
// from the final text.
std::string trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

Error library_error(const char* outer, int32_t code) {
    return Error(outer, Error("llama_decode ha restituito " + std::to_string(code)));
}

// The run after admission: the steps shared by the streaming and the
// blocking form. Without a flag and a sink there are no cancel checks.
Result<GenerationOutput> run_admitted(const AiEngine& engine, const GenerationRequest& request,
                                      const CancelFlag* cancel, const TokenSink* sink) {
    const auto cancel_set = [&] { return cancel != nullptr && is_set(*cancel); };
    const std::vector<Token> tokens = tokenize_prompt(engine, build_chat_prompt(engine, request.system, request.prompt));
    if (tokens.empty()) return fail("Richiesta vuota");
    const std::uint32_t n_ctx = run_context_size(engine, request.context_tokens);
    const std::uint64_t n_prompt = tokens.size();
    // The answer needs room for max_tokens or 64 tokens, whichever is less. With a context of 2048
    // and max_tokens 512, a prompt of up to 1984 tokens is admitted.
    if (n_ctx < n_prompt + std::min<std::uint64_t>(request.max_tokens, 64)) return fail(kTooLong);

    RunResources run;
    run.context = new_run_context(engine, n_ctx);
    if (run.context == nullptr) {
        return fail(Error("Memoria insufficiente per il modello locale",
                          Error("llama.cpp non ha creato il contesto di " + std::to_string(n_ctx) + " token")));
    }
    // Last chance to cancel before the prompt is decoded, which is not interrupted.
    if (cancel_set()) return fail(cancelled());

    const auto prompt_start = Clock::now();
    // Sized for the whole context, so the prompt admitted above fits; the generation loop reuses
    // it for single tokens.
    run.batch = llama_batch_init(static_cast<int32_t>(n_ctx), 0, 1);
    run.batch_made = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        run.batch.token[i] = tokens[i];
        run.batch.pos[i] = static_cast<llama_pos>(i);
        run.batch.n_seq_id[i] = 1;
        run.batch.seq_id[i][0] = 0;
        // Only the last prompt token asks for logits, as the first answer token is sampled from
        // them.
        run.batch.logits[i] = i + 1 == tokens.size() ? 1 : 0;
    }
    run.batch.n_tokens = static_cast<int32_t>(tokens.size());
    if (const int32_t code = llama_decode(run.context, run.batch); code != 0) {
        return fail(library_error("Il modello locale non ha potuto leggere il testo", code));
    }
    // llama_decode may return before the computation is done; without this wait prompt_time could
    // come out too short.
    llama_synchronize(run.context);
    GenerationOutput output;
    output.prompt_time = Clock::now() - prompt_start;
    output.prompt_tokens = n_prompt;

    run.sampler = new_sampler(engine, request);
    const llama_vocab* vocab = llama_model_get_vocab(engine.model);
    // The subtraction cannot wrap after the admission check. A prompt of 1984 tokens in a context
    // of 2048 caps the answer at 64, whatever larger max_tokens was asked for.
    const std::uint64_t limit = std::min<std::uint64_t>(request.max_tokens, n_ctx - n_prompt);
    const auto generation_start = Clock::now();
    std::string pending;
    std::string text;
    // Batch index whose logits are sampled next: the prompt's last token at first, then 0 for the
    // one-token batches.
    std::int32_t last_index = run.batch.n_tokens - 1;
    while (output.generated_tokens < limit) {
        if (cancel_set()) return fail(cancelled());
        // Sampling also records the token in the sampler, so the penalties see it without a
        // separate accept call.
        const Token token = llama_sampler_sample(run.sampler, run.context, last_index);
        if (llama_vocab_is_eog(vocab, token)) break;
        const std::string piece = piece_text(engine, token, pending);
        // A token may complete no character yet and give an empty piece; it is still decoded and
        // counted.
        if (!piece.empty()) {
            text += piece;
            // Checked before the sink is called, so no piece beyond the limit is streamed.
            if (text.size() > MAX_AI_TEXT_BYTES) return fail("Risposta del modello locale troppo lunga");
            if (sink != nullptr && !(*sink)(piece)) return fail(cancelled());
        }
        run.batch.n_tokens = 1;
        run.batch.token[0] = token;
        // The counter is raised only after the decode, so the first answer token after a 100-token
        // prompt takes position 100.
        run.batch.pos[0] = static_cast<llama_pos>(n_prompt + output.generated_tokens);
        run.batch.n_seq_id[0] = 1;
        run.batch.seq_id[0][0] = 0;
        run.batch.logits[0] = 1;
        last_index = 0;
        if (const int32_t code = llama_decode(run.context, run.batch); code != 0) {
            return fail(library_error("Il modello locale si è interrotto", code));
        }
        ++output.generated_tokens;
    }
    output.text = trimmed(text);
    output.generation_time = Clock::now() - generation_start;
    return output;
}

Result<GenerationOutput> run_checked(const std::shared_ptr<AiEngine>& engine, const GenerationRequest& request,
                                     const CancelFlag* cancel, const TokenSink* sink) {
    if (auto valid = check_request(request); !valid) return fail(valid.error());
    if (cancel != nullptr && is_set(*cancel)) return fail(cancelled());
    if (auto failure = init_ai_backend()) return fail("Motore AI non disponibile: " + *failure);
    // A busy engine is refused rather than waited for. The lock lives until this function returns
    // and so covers the whole run.
    std::unique_lock busy(engine->busy, std::try_to_lock);
    if (!busy.owns_lock()) return fail("Il modello locale è già impegnato");
    // Asked again because initialising the backend may have taken a while.
    if (cancel != nullptr && is_set(*cancel)) return fail(cancelled());
    return run_admitted(*engine, request, cancel, sink);
}

}  // namespace

Result<GenerationOutput> run_local_model(const std::shared_ptr<AiEngine>& engine, const GenerationRequest& request,
                                         const CancelFlag& cancel, const TokenSink& sink) {
    return run_checked(engine, request, &cancel, &sink);
}

std::expected<GenerationOutput, std::string> run_local_model_blocking(const LocalModelState& state,
                                                                      const GenerationRequest& request) {
    // Has to pass before spec and models_folder are dereferenced.
    if (!model_ready(state)) return std::unexpected(std::string("Modello locale non disponibile."));
    auto engine = ensure_engine(model_file_path(*state.spec, *state.models_folder));
    if (!engine) return std::unexpected(engine.error().full());
    auto output = run_checked(*engine, request, nullptr, nullptr);
    if (!output) return std::unexpected(output.error().full());
    return std::move(*output);
}

}  // namespace quillery
