// The pieces of the local model's card that the AI setup sheet and the AI
// settings page share, all drawn from LocalModelState at each render.
#pragma once

#include "model/local_model_state.h"
#include "qui/element.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct ModelInstallOptions;
struct ModelSpec;

// The catalogue size in the current language.
std::string model_size_text(const LocalModelState& model);
// The whole gigabytes of memory the model takes while it works (3.5 gives 4).
std::uint32_t model_memory_figure(float memory_gb);
std::string model_memory_note(const LocalModelState& model);
// A load found the installed file is not the model.
bool model_file_damaged(const ModelInstallStatus& status);
// What the user is told about a damaged model file.
std::string damaged_model_text();
// "Scarica modello", "Riprendi il download", "Riprova" or, for a damaged
// file, "Elimina e scarica di nuovo", by the install status.
qui::AnyElement model_download_button(std::string id, Shell& shell, ModelInstallOptions& options, qui::Window& window);
// The bar and figures while downloading or verifying; nothing otherwise.
qui::AnyElement model_download_progress(const LocalModelState& model);
// The model's name with its size and licence beside it.
qui::AnyElement model_name_line(const LocalModelState& model);

}  // namespace quillery
