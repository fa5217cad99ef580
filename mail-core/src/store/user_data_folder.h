// The per-platform look-ups behind the data folder (user_data_folder.cpp on
// Linux, user_data_folder_windows.cpp on Windows).
#pragma once

#include <filesystem>
#include <optional>

namespace quillery {

// The value of an environment variable as a path, when it is set and not empty.
std::optional<std::filesystem::path> environment_path(const char* name);

// The user's folder for local application data: $XDG_DATA_HOME, else
// ~/.local/share on Linux; the LocalAppData known folder on Windows.
std::optional<std::filesystem::path> user_local_data_folder();

}  // namespace quillery
