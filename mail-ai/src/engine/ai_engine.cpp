/*
 * Keeps at most one language model in a process-wide slot and creates llama.cpp contexts for runs
 * on it. ensure_engine returns the held engine when the path matches and otherwise loads another,
 * which first has to pass the catalog and file checks and needs the backend started. A mutex
 * guards the slot, while shared pointers let a run go on with an engine the slot has already
 * dropped. The thread cap is separate and read whenever a context is created.
 */
#include "engine/ai_engine.h"

#include <llama.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "model/model_files.h"

namespace quillery {

namespace fs = std::filesystem;

namespace {

void discard_log(ggml_log_level, const char*, void*) {}

// The lock covers the pointer in the slot, not the use of the engine behind it.
struct EngineSlot {
    std::mutex lock;
    std::shared_ptr<AiEngine> engine;
};

EngineSlot& engine_slot() {
    static EngineSlot slot;
    return slot;
}

// Only presence counts, so a variable set to "0" is still on.
bool env_present(const char* name) { return std::getenv(name) != nullptr; }

// Components of a path text split at either slash, empty pieces dropped.
std::vector<std::string_view> path_components(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last component is added too: "a//b" gives "a" and
    // "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            if (i > start) parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool starts_with_separator(std::string_view text) {
    return !text.empty() && (text.front() == '/' || text.front() == '\\');
}

std::atomic<std::uint32_t> thread_cap{8};

// hardware_concurrency may return 0 when the count is unknown, and 4 is assumed then. With the cap
// at 8, 16 hardware threads give 8 and 6 give 6.
std::uint32_t run_thread_count() {
    const unsigned n = std::thread::hardware_concurrency();
    const std::uint32_t cap = thread_cap.load();
    return n == 0 ? std::min(4U, cap) : std::min(n, cap);
}

}  // namespace

AiEngine::AiEngine(fs::path path, llama_model* loaded, std::optional<std::string> template_text)
    : model_path(std::move(path)), model(loaded), chat_template(std::move(template_text)) {}

// The engine owns the model, so contexts created from it must be freed before the last shared
// pointer goes.
AiEngine::~AiEngine() { llama_model_free(model); }

std::optional<std::string> init_ai_backend() {
    // The static runs the start-up once, even with several threads calling, and keeps its outcome:
    // a failure is returned again on later calls, not retried.
    static const std::optional<std::string> failure = []() -> std::optional<std::string> {
        // The loggers are replaced before the backend starts, so that its start-up messages are
        // dropped as well.
        if (!env_present("QUILLERY_AI_LOG")) {
            static int llama_log_state = 0;
            static int ggml_log_state = 0;
            llama_log_set(discard_log, &llama_log_state);
            ggml_log_set(discard_log, &ggml_log_state);
        }
        try {
            llama_backend_init();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }();
    return failure;
}

// Compares text without asking the file system, so links and ".." are not resolved. "/m//a" equals
// "/m/a", but "m/a" does not, because the leading separator is checked apart.
bool same_model_path(const fs::path& a, const fs::path& b) {
    const std::string& ta = a.native();
    const std::string& tb = b.native();
    if (ta == tb) return true;
    return starts_with_separator(ta) == starts_with_separator(tb) && path_components(ta) == path_components(tb);
}

bool engine_loaded() {
    EngineSlot& slot = engine_slot();
    // Does not wait: while another thread is loading or unloading, the answer is false at once.
    std::unique_lock lock(slot.lock, std::try_to_lock);
    return lock.owns_lock() && slot.engine != nullptr;
}

void unload_engine() {
    EngineSlot& slot = engine_slot();
    // Declared before the lock so that it is destroyed after it. Freeing the model then does not
    // hold up other threads waiting for the slot.
    std::shared_ptr<AiEngine> released;
    std::lock_guard lock(slot.lock);
    released = std::move(slot.engine);
}

Result<std::shared_ptr<AiEngine>> ensure_engine(const fs::path& model_path) {
    return ensure_engine(model_path, verified_catalog());
}

Result<std::shared_ptr<AiEngine>> ensure_engine(const fs::path& model_path, std::span<const ModelSpec> catalog) {
    EngineSlot& slot = engine_slot();
    // Held for the whole load, so two callers asking for the same model do not load it twice.
    std::lock_guard lock(slot.lock);
    if (slot.engine && same_model_path(slot.engine->model_path, model_path)) return slot.engine;
    // The old engine is dropped before the new one loads, so the slot does not keep two models in
    // memory. If loading fails, the slot stays empty.
    slot.engine.reset();
    auto loaded = load_engine(model_path, catalog);
    if (!loaded) return loaded;
    slot.engine = *loaded;
    return slot.engine;
}

std::int32_t gpu_layer_count(bool supports_gpu_offload) {
    return supports_gpu_offload && !env_present("QUILLERY_AI_CPU") ? 999 : 0;
}

// The cheap name lookup comes first, then the check of the file itself; llama.cpp opens the file
// only after both pass.
Result<std::shared_ptr<AiEngine>> load_engine(const fs::path& model_path, std::span<const ModelSpec> catalog) {
    const std::string file_name = model_path.filename().string();
    const auto spec = std::find_if(catalog.begin(), catalog.end(),
                                   [&](const ModelSpec& entry) { return entry.file_name == file_name; });
    if (file_name.empty() || spec == catalog.end()) return fail("Modello non presente nel catalogo verificato");
    if (auto verified = verify_model_file(*spec, model_path, nullptr); !verified) return fail(verified.error());
    if (auto failure = init_ai_backend()) return fail("Motore AI non disponibile: " + *failure);

    llama_model_params params = llama_model_default_params();
    params.n_gpu_layers = gpu_layer_count(llama_supports_gpu_offload());
    const std::string path_text = model_path.string();
    // c_str() would end at the NUL, and llama.cpp would open a different path from the one
    // verified.
    if (path_text.find('\0') != std::string::npos) {
        return fail(Error("il percorso contiene un carattere NUL").context("Impossibile caricare il modello"));
    }
    llama_model* model = llama_model_load_from_file(path_text.c_str(), params);
    if (model == nullptr) {
        return fail(Error("llama.cpp non ha caricato il file").context("Impossibile caricare il modello"));
    }
    std::optional<std::string> chat_template;
    // A model may carry no chat template; the null pointer must not reach the string, and the
    // field stays unset.
    if (const char* text = llama_model_chat_template(model, nullptr)) chat_template = std::string(text);
    return std::make_shared<AiEngine>(model_path, model, std::move(chat_template));
}

// At least one thread, as a cap of 0 would leave runs with none. Contexts that already exist keep
// their count.
void set_run_thread_cap(std::uint32_t cap) { thread_cap.store(std::max(cap, 1U)); }

// For a request of 6144, a model trained on 4096 gives 4096 and one reporting 0 gives 512. The
// result does not exceed the request, so the cast back to 32 bits loses nothing.
std::uint32_t clamp_context_size(std::int64_t train_context, std::uint32_t requested) {
    const std::int64_t raised = std::max<std::int64_t>(train_context, 512);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(raised, requested));
}

std::uint32_t run_context_size(const AiEngine& engine, std::uint32_t requested) {
    return clamp_context_size(llama_model_n_ctx_train(engine.model), requested);
}

// The caller owns the context and must free it; the result is null when llama.cpp cannot create
// it.
llama_context* new_run_context(const AiEngine& engine, std::uint32_t context_size) {
    llama_context_params params = llama_context_default_params();
    params.n_ctx = context_size;
    // A batch as large as the context lets a prompt that fits be decoded in one call.
    params.n_batch = context_size;
    const auto threads = static_cast<std::int32_t>(run_thread_count());
    params.n_threads = threads;
    params.n_threads_batch = threads;
    return llama_init_from_model(engine.model, params);
}

}  // namespace quillery
