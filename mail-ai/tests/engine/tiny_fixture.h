// The one tiny model shared by the engine tests of this binary.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>

#include "engine/ai_engine.h"
#include "support/tiny_model.h"

namespace quillery::test {

// Members are destroyed in reverse order, so the folder declared first outlives the rest.
struct TinyModel {
    TempFolder folder;
    ModelSpec spec;
    std::filesystem::path path;
    std::array<ModelSpec, 1> catalog;
};

// The static local is built once, on first use, and kept until the process ends. The thread cap is
// set before any engine exists.
inline const TinyModel& tiny_model() {
    static const auto model = [] {
        set_run_thread_cap(1);
        auto made = std::make_unique<TinyModel>();
        made->spec = write_tiny_model(made->folder.path() / "Models", "tiny-model.gguf");
        made->path = made->folder.path() / "Models" / "tiny-model.gguf";
        made->catalog = {made->spec};
        return made;
    }();
    return *model;
}

// Throws when the model cannot be loaded, so a broken fixture shows its own error instead of a
// failed expectation.
inline std::shared_ptr<AiEngine> tiny_engine() {
    auto engine = ensure_engine(tiny_model().path, tiny_model().catalog);
    if (!engine) throw std::runtime_error(engine.error().full());
    return *engine;
}

}  // namespace quillery::test
