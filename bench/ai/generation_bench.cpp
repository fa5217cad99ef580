// Tokens per second of the generation runner on the tiny test model, beside
// llama.cpp's own greedy decode loop on the same model and prompt, so the
// engine's overhead shows as the ratio of the two rates.
#include <benchmark/benchmark.h>
#include <llama.h>

#include <array>
#include <vector>

#include "engine/ai_engine.h"
#include "engine/chat_prompt.h"
#include "engine/generation.h"
#include "support/tiny_model.h"

namespace quillery {
namespace {

// Both benchmarks draw on one Bench, built on first use, so the model is written and loaded once
// whichever runs first. One hands the stored request to the runner, the other tokenizes the same
// two texts and drives llama.cpp step by step. Each adds up its tokens over the iterations and
// reports them as a rate.
constexpr std::uint32_t kTokens = 128;

struct Bench {
    test::TempFolder folder;
    ModelSpec spec;
    std::array<ModelSpec, 1> catalog;
    std::shared_ptr<AiEngine> engine;
    GenerationRequest request{"You write mail.", "Write a greeting for Anna.", kTokens, 0, 512, 1};
};

// The object is never deleted, so neither the engine nor the folder holding its model file is
// destroyed at exit.
Bench& bench() {
    static Bench* made = [] {
        auto* b = new Bench;
        set_run_thread_cap(1);
        b->spec = test::write_tiny_model(b->folder.path() / "Models", "bench-model.gguf");
        b->catalog = {b->spec};
        b->engine = *ensure_engine(b->folder.path() / "Models" / "bench-model.gguf", b->catalog);
        return b;
    }();
    return *made;
}

void BM_Runner(benchmark::State& state) {
    Bench& b = bench();
    std::uint64_t tokens = 0;
    for (auto _ : state) {
        auto out = run_local_model(b.engine, b.request, new_cancel_flag(), [](std::string_view) { return true; });
        if (!out) {
            state.SkipWithError(out.error().full().c_str());
            return;
        }
        tokens += out->generated_tokens;
    }
    state.counters["tok/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void BM_LlamaDecodeLoop(benchmark::State& state) {
    Bench& b = bench();
    const llama_vocab* vocab = llama_model_get_vocab(b.engine->model);
    // Built before the timed loop, so the rate leaves out templating and tokenizing here, while
    // the runner receives plain text.
    const std::vector<Token> prompt =
        tokenize_prompt(*b.engine, build_chat_prompt(*b.engine, b.request.system, b.request.prompt));
    std::uint64_t tokens = 0;
    for (auto _ : state) {
        llama_context* ctx = new_run_context(*b.engine, 512);
        llama_sampler* sampler = llama_sampler_init_greedy();
        // A copy, because the loop below overwrites it with each sampled token.
        std::vector<Token> input = prompt;
        // The batch points into input without copying, so it must be rebuilt whenever input
        // changes.
        llama_batch batch = llama_batch_get_one(input.data(), static_cast<int32_t>(input.size()));
        for (std::uint32_t i = 0; i < kTokens; ++i) {
            if (llama_decode(ctx, batch) != 0) break;
            Token next = llama_sampler_sample(sampler, ctx, -1);
            // Leaves before the count, so an end token is not counted. Without one, a pass decodes
            // the prompt and then 127 single tokens, giving 128.
            if (llama_vocab_is_eog(vocab, next)) break;
            char piece[128];
            llama_token_to_piece(vocab, next, piece, sizeof piece, 0, false);
            input.assign(1, next);
            batch = llama_batch_get_one(input.data(), 1);
            ++tokens;
        }
        llama_sampler_free(sampler);
        llama_free(ctx);
    }
    state.counters["tok/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Runner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LlamaDecodeLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
