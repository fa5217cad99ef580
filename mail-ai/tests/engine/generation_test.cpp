/*
 * Drives the local text generator with the tiny fixture model and checks what a caller sees:
 * repeatable text, token counts, streamed pieces, cancellation, refusal of a second run and limits
 * on the request. Tests build a request with request() and pass it to run(), or to run_local_model
 * directly when they need to raise the cancel flag themselves. Failures are compared with the
 * exact Italian error text, so a reworded message breaks these tests. The tests share one engine,
 * and a run still going in one test would make the next one fail as busy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>

#include "engine/generation.h"
#include "engine/utf8_stream.h"
#include "tiny_fixture.h"

namespace quillery {
namespace {

// The defaults give a greedy run at temperature 0 with 1024 tokens of context, inside the limits
// checked further down, so a test changes just the field it is about.
GenerationRequest request(std::uint32_t max_tokens, float temperature = 0, std::uint32_t seed = 1) {
    return GenerationRequest{"You write mail.", "Write a greeting for Anna.", max_tokens, temperature, 1024, seed};
}

// A fresh cancel flag for each call keeps one test's cancellation out of the next. The default
// sink returns true, which means keep going.
Result<GenerationOutput> run(const GenerationRequest& req, const TokenSink& sink = [](std::string_view) {
    return true;
}) {
    return run_local_model(test::tiny_engine(), req, new_cancel_flag(), sink);
}

// The drain replaces bad bytes and holds back an unfinished tail, so text is whole UTF-8 exactly
// when it comes out unchanged with nothing pending. "a\xE2\x82" fails: "a" comes out and two bytes
// wait.
bool valid_utf8(const std::string& text) {
    std::string pending;
    return drain_valid_utf8(pending, text) == text && pending.empty();
}

TEST(Generation, GreedyRunsAreDeterministicWhateverTheSeed) {
    const auto first = run(request(24, 0, 1));
    const auto second = run(request(24, 0, 99));
    ASSERT_TRUE(first) << first.error().full();
    ASSERT_TRUE(second) << second.error().full();
    EXPECT_EQ(first->text, second->text);
    EXPECT_GT(first->prompt_tokens, 10U);
}

TEST(Generation, StopsAtTheTokenLimitAndStreamsWholeUtf8) {
    std::string streamed;
    bool all_valid = true;
    const auto out = run(request(120, 0.8F, 7), [&](std::string_view piece) {
        // The sink must never get an empty piece or half a character, even though one character
        // may be spread over several tokens.
        all_valid = all_valid && !piece.empty() && valid_utf8(std::string(piece));
        streamed += piece;
        return true;
    });
    ASSERT_TRUE(out) << out.error().full();
    EXPECT_EQ(out->generated_tokens, 120U);
    EXPECT_TRUE(all_valid);
    // The returned text has to occur somewhere in the stream, not equal it, so the stream may hold
    // more at either end.
    EXPECT_NE(streamed.find(out->text), std::string::npos);
}

TEST(Generation, SinkThatStopsCancelsAfterOnePiece) {
    int pieces = 0;
    const auto out = run(request(50), [&](std::string_view) {
        ++pieces;
        return false;
    });
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().full(), "Operazione annullata");
    EXPECT_EQ(pieces, 1);
}

TEST(Generation, CancelFlagEndsTheRunBeforeTheNextToken) {
    const CancelFlag cancel = new_cancel_flag();
    int pieces = 0;
    const auto out = run_local_model(test::tiny_engine(), request(50), cancel, [&](std::string_view) {
        // The third call raises the flag yet still returns true, so the flag alone has to end the
        // run. A fourth piece would show that it is read too late.
        if (++pieces == 3) cancel->store(true);
        return true;
    });
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().full(), "Operazione annullata");
    EXPECT_EQ(pieces, 3);
}

// The first run is parked inside its sink, which keeps the engine busy for as long as the test
// needs. Two flags under one mutex order the threads: first_streaming says the run has begun,
// release lets it go on.
TEST(Generation, SecondRunOnTheSameEngineIsRefused) {
    std::mutex mutex;
    std::condition_variable changed;
    bool first_streaming = false;
    bool release = false;
    auto first = std::async(std::launch::async, [&] {
        const auto engine = test::tiny_engine();
        return run_local_model(engine, request(8), new_cancel_flag(), [&](std::string_view) {
            std::unique_lock lock(mutex);
            first_streaming = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            return true;
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return first_streaming; });
    }
    const auto second = run(request(8));
    {
        // The release must come before the assertions. A failed ASSERT leaves the function, and
        // the future's destructor would then wait forever for a sink that nobody wakes. release
        // stays true, so later pieces pass without blocking.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().full(), "Il modello locale è già impegnato");
    EXPECT_TRUE(first.get());
}

// The cases sit on both sides of the limits: context 512 to 8192, max_tokens 1 to 2048,
// temperature up to 2. NaN is refused as well, although it compares false with any bound.
TEST(Generation, RequestLimitsAreChecked) {
    struct Case {
        std::uint32_t context;
        std::uint32_t max_tokens;
        float temperature;
        bool valid;
    };
    const Case cases[] = {
        {511, 8, 0, false},    {8193, 8, 0, false}, {1024, 0, 0, false}, {1024, 2049, 0, false},
        {1024, 8, 2.5F, false}, {1024, 8, std::nanf(""), false},        {512, 1, 2.0F, true},
        {8192, 2048, 0, true},
    };
    for (const Case& c : cases) {
        GenerationRequest req = request(c.max_tokens, c.temperature);
        req.context_tokens = c.context;
        const CancelFlag cancel = new_cancel_flag();
        cancel->store(true);  // valid requests stop at the first cancel check
        const auto out = run_local_model(test::tiny_engine(), req, cancel, {});
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().full(), c.valid ? "Operazione annullata" : "Parametri del modello locale non validi")
            << c.context << " " << c.max_tokens << " " << c.temperature;
    }
}

TEST(Generation, TextAboveTheByteLimitOrTheContextIsTooLong) {
    const CancelFlag cancel = new_cancel_flag();
    cancel->store(true);
    GenerationRequest req = request(8);
    req.system = std::string(40000, 'a');
    // 40000 + 25537 is 65537 bytes, one above the limit of 65536 for system and prompt together.
    // Dropping one character makes the text fit, and the raised flag then ends the run as
    // cancelled.
    req.prompt = std::string(25537, 'b');
    EXPECT_EQ(run_local_model(test::tiny_engine(), req, cancel, {}).error().full(),
              "Il testo è troppo lungo per il modello locale");
    req.prompt.pop_back();
    EXPECT_EQ(run_local_model(test::tiny_engine(), req, cancel, {}).error().full(), "Operazione annullata");
    // The tiny model runs with 512 tokens of context: a long prompt leaves no room.
    req.system.clear();
    // The 600 words take 2890 bytes, far below the byte limit, so this refusal comes from the
    // token count.
    for (int i = 0; i < 600; ++i) req.system += " w" + std::to_string(i);
    req.prompt = "z";
    EXPECT_EQ(run(req).error().full(), "Il testo è troppo lungo per il modello locale");
}

}  // namespace
}  // namespace quillery
