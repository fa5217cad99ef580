/*
 * Checks the shared engine slot through loading, reuse, refusal and unloading, and the separate
 * rules for context size, GPU layers and path comparison. The slot outlives a single test, so
 * tests that need an engine ask for the tiny one themselves instead of relying on test order.
 */
#include <gtest/gtest.h>
#include <llama.h>

#include <cstdlib>

#include "tiny_fixture.h"

namespace quillery {
namespace {

TEST(Engine, SamePathReusesTheLoadedEngine) {
    const auto first = test::tiny_engine();
    // The doubled slash makes the string differ while the path components stay the same.
    const std::filesystem::path respelled =
        std::filesystem::path(test::tiny_model().folder.path().string() + "//Models/tiny-model.gguf");
    const auto again = ensure_engine(respelled, test::tiny_model().catalog);
    ASSERT_TRUE(again) << again.error().full();
    EXPECT_EQ(again->get(), first.get());
    EXPECT_TRUE(engine_loaded());
}

TEST(Engine, FileOutsideTheCatalogueIsRefusedAndEmptiesTheSlot) {
    // Fills the slot first, so that the refusal can be seen to empty it.
    test::tiny_engine();
    const auto other = test::tiny_model().folder.path() / "Models" / "other.gguf";
    const auto refused = ensure_engine(other, test::tiny_model().catalog);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().full(), "Modello non presente nel catalogo verificato");
    EXPECT_FALSE(engine_loaded());
    // The default catalogue does not know the tiny model either.
    EXPECT_EQ(ensure_engine(test::tiny_model().path).error().full(), "Modello non presente nel catalogo verificato");
}

TEST(Engine, UnloadEmptiesTheSlotButHoldersKeepTheirEngine) {
    // This handle has to keep the model alive after the slot lets go; the reads below go through
    // the model itself.
    const auto held = test::tiny_engine();
    unload_engine();
    EXPECT_FALSE(engine_loaded());
    EXPECT_NE(held->model, nullptr);
    EXPECT_GT(llama_model_n_ctx_train(held->model), 0);
}

TEST(Engine, ContextSizeFollowsTrainingContextAndRequest) {
    // The training context caps the request, with 512 as the floor: 256 is raised to 512, and a
    // request for 8192 is cut to 4096.
    EXPECT_EQ(clamp_context_size(256, 1024), 512U);
    EXPECT_EQ(clamp_context_size(32768, 6144), 6144U);
    EXPECT_EQ(clamp_context_size(4096, 8192), 4096U);
    EXPECT_EQ(run_context_size(*test::tiny_engine(), 1024), 512U);
}

TEST(Engine, GpuLayersOnlyWhenOfferedAndNotForcedOntoTheProcessor) {
    // Cleared first in case the test run inherited the variable, and again at the end so that
    // later tests do not see it.
    unsetenv("QUILLERY_AI_CPU");
    EXPECT_EQ(gpu_layer_count(true), 999);
    EXPECT_EQ(gpu_layer_count(false), 0);
    setenv("QUILLERY_AI_CPU", "", 1);
    EXPECT_EQ(gpu_layer_count(true), 0);
    unsetenv("QUILLERY_AI_CPU");
}

TEST(Engine, PathsCompareByComponents) {
    // Backslashes and doubled slashes do not matter, but letter case and a leading slash do.
    EXPECT_TRUE(same_model_path("C:\\Data\\Models\\m.gguf", "C:/Data/Models/m.gguf"));
    EXPECT_TRUE(same_model_path("/a//b/m.gguf", "/a/b/m.gguf"));
    EXPECT_FALSE(same_model_path("/a/B/m.gguf", "/a/b/m.gguf"));
    EXPECT_FALSE(same_model_path("a/b/m.gguf", "/a/b/m.gguf"));
}

}  // namespace
}  // namespace quillery
