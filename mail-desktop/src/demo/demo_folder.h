// The data folder of demo mode: a fresh private folder in the system's
// temporary folder, under a name nobody can guess and plant beforehand.
#pragma once

#include "core/error.h"

#include <filesystem>

namespace quillery {

// Creates "<temp>/quillery-demo-<random>" (mode 0700) and returns it.
Result<std::filesystem::path> create_demo_data_folder();

// Creates exactly path as a new folder of mode 0700, owned by the user. An
// existing entry there (folder, file or link) is refused, never reused.
Result<void> create_fresh_private_folder(const std::filesystem::path& path);

}  // namespace quillery
