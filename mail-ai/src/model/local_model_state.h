// What the desktop knows about the local model: its folder, its install
// status and the AI requests that wait for it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "core/cancellation.h"
#include "model/model_catalog.h"
#include "store/data_paths.h"

namespace quillery {

namespace install_status {
struct NotInstalled {
    std::uint64_t partial_bytes = 0;
    bool operator==(const NotInstalled&) const = default;
};
struct Downloading {
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
    bool operator==(const Downloading&) const = default;
};
struct Verifying {
    bool operator==(const Verifying&) const = default;
};
struct Installed {
    bool operator==(const Installed&) const = default;
};
struct Starting {
    bool operator==(const Starting&) const = default;
};
struct Failed {
    std::string text;
    // A load found the installed file is not the model: it has to be
    // removed and fetched again.
    bool damaged_file = false;
    bool operator==(const Failed&) const = default;
};
}  // namespace install_status

using ModelInstallStatus =
    std::variant<install_status::NotInstalled, install_status::Downloading, install_status::Verifying,
                 install_status::Installed, install_status::Starting, install_status::Failed>;

// A finished summary waiting for its message to be opened: the text, or the
// error text.
struct RecentSummary {
    std::string message_id;
    std::expected<std::string, std::string> result;
};

struct LocalModelState {
    std::optional<RecentSummary> recent_summary;
    std::optional<std::filesystem::path> models_folder;
    std::optional<std::string> pending_summary;
    std::optional<std::string> pending_todo;
    ModelInstallStatus install_status;
    const ModelSpec* spec = nullptr;
    CancelFlag download_cancel;  // empty when no download runs
    bool demo = false;
};

// The state built once for the main window. In demo mode the models folder is
// that of the user's real data folder, resolved afresh.
LocalModelState model_descriptor(const DataPaths& paths, bool demo);
// The state for a known (or unknown) models folder.
LocalModelState model_state_in(std::optional<std::filesystem::path> models_folder, bool demo);
// Failed, Installed or NotInstalled, as the disk says now.
ModelInstallStatus refresh_install_status(const LocalModelState& state);
// The folder is known and the model Installed or Starting.
bool model_ready(const LocalModelState& state);

}  // namespace quillery
