/*
 * Builds the local model's state and works out its install status from the files on disk. The
 * folder and spec go into the state first and the status is derived from them, so a status is a
 * snapshot that has to be asked for again after the files change.
 */
#include "model/local_model_state.h"

namespace quillery {

ModelInstallStatus refresh_install_status(const LocalModelState& state) {
    // Without a folder there is no path to test, so this check comes before both dereferences
    // below.
    if (!state.models_folder) return install_status::Failed{"Cartella dei dati non trovata"};
    if (is_model_installed(*state.spec, *state.models_folder)) return install_status::Installed{};
    return install_status::NotInstalled{partial_download_size(*state.spec, *state.models_folder).value_or(0)};
}

LocalModelState model_descriptor(const DataPaths& paths, bool demo) {
    if (!demo) return model_state_in(models_dir(paths.data_dir), false);
    // An unresolved real folder gives a state without a folder, whose status is Failed.
    const auto real = resolve_data_paths();
    return model_state_in(real ? std::optional(models_dir(real->data_dir)) : std::nullopt, true);
}

LocalModelState model_state_in(std::optional<std::filesystem::path> models_folder, bool demo) {
    LocalModelState state;
    state.models_folder = std::move(models_folder);
    state.spec = &default_model_spec();
    state.demo = demo;
    // Has to follow the folder and spec assignments, since the check reads both and dereferences
    // spec.
    state.install_status = refresh_install_status(state);
    return state;
}

bool model_ready(const LocalModelState& state) {
    return state.models_folder &&
           (std::holds_alternative<install_status::Installed>(state.install_status) ||
            std::holds_alternative<install_status::Starting>(state.install_status));
}

}  // namespace quillery
