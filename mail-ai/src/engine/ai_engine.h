// The loaded local model: one engine per process in a shared slot, reused
// while the model path stays the same, and the primitives of a generation run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "model/model_catalog.h"

struct llama_model;
struct llama_context;

namespace quillery {

using Token = std::int32_t;

struct AiEngine {
    AiEngine(std::filesystem::path path, llama_model* loaded, std::optional<std::string> template_text);
    AiEngine(const AiEngine&) = delete;
    AiEngine& operator=(const AiEngine&) = delete;
    ~AiEngine();

    std::filesystem::path model_path;
    llama_model* model;
    std::optional<std::string> chat_template;
    std::mutex busy;  // held by the one generation running on this engine
};

// Ready, or the text of the backend's initialisation failure; runs once.
std::optional<std::string> init_ai_backend();

bool engine_loaded();
void unload_engine();
// The slot's engine for the path, loading it (against the catalogue) first
// when the slot holds another one or none.
Result<std::shared_ptr<AiEngine>> ensure_engine(const std::filesystem::path& model_path);
Result<std::shared_ptr<AiEngine>> ensure_engine(const std::filesystem::path& model_path,
                                                std::span<const ModelSpec> catalog);
Result<std::shared_ptr<AiEngine>> load_engine(const std::filesystem::path& model_path,
                                              std::span<const ModelSpec> catalog);

// Byte-equal, or equal component by component with either slash.
bool same_model_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The training context raised to 512, then lowered to the request.
std::uint32_t clamp_context_size(std::int64_t train_context, std::uint32_t requested);
std::uint32_t run_context_size(const AiEngine& engine, std::uint32_t requested);
// Most threads a run uses (8 unless lowered); tiny models, as in tests and
// benchmarks on a busy machine, run faster on fewer.
void set_run_thread_cap(std::uint32_t cap);
// A fresh context for one run; the caller frees it with llama_free.
llama_context* new_run_context(const AiEngine& engine, std::uint32_t context_size);
// Number of GPU layers to offload, given what the backends offer.
std::int32_t gpu_layer_count(bool supports_gpu_offload);

}  // namespace quillery
