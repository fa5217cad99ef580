// The package work folders in the user's temporary folder: each attempt
// makes a fresh private one, and a later start removes the stale ones.
#pragma once

#include "core/error.h"

#include <chrono>
#include <filesystem>
#include <string_view>

namespace quillery {

inline constexpr std::string_view kUpdateFolderPrefix = "quillery-update-";
inline constexpr std::chrono::seconds kStaleUpdateFolderAge{86400};

// "quillery-update-" and a fresh random UUID inside `temp`, created 0700; a
// folder already there under that name is an error, never reused.
Result<std::filesystem::path> create_update_work_folder(const std::filesystem::path& temp);

// Removes, with their contents, the prefixed folders in `temp` that are real
// folders (not links), owned by this user, and last changed more than a day
// before `now` (and not in its future). Every error is skipped silently.
void remove_stale_update_folders(const std::filesystem::path& temp, std::chrono::system_clock::time_point now);

// The start-up clean-up thread's body, over the system's temporary folder.
void cleanup_update_folders();

}  // namespace quillery
