// The per-platform steps behind the private-file operations
// (private_file_posix.cpp on Linux, private_file_windows.cpp on Windows).
#pragma once

#include "core/error.h"

#include <filesystem>

namespace quillery::private_file_detail {

inline constexpr const char* kNotRegularFile = "Private path must be a regular file: ";

// Creates folder (with missing ancestors) when missing and makes the folder
// itself private; an existing folder is checked, never changed.
Result<void> ensure_private_folder(const std::filesystem::path& folder);

// Creates path as a new empty private file when nothing is there; an entry that
// exists by now (another program won the race) is left alone.
Result<void> create_missing_private_file(const std::filesystem::path& path);

// Whether an entry exists at path, without following a final link.
Result<bool> entry_exists(const std::filesystem::path& path);

}  // namespace quillery::private_file_detail
