// Where the desktop program keeps its files: the data folder, the mail
// database and the preferences file.
#pragma once

#include "core/error.h"

#include <filesystem>

namespace quillery {

struct DataPaths {
    std::filesystem::path data_dir;
    std::filesystem::path database_path;
    std::filesystem::path preferences_path;

    bool operator==(const DataPaths&) const = default;
};

// From QUILLERY_DB_PATH, then OSTREL_DB_PATH (database files), then
// QUILLERY_DATA_DIR (a data folder), else "Quillery-Desk" in the user's local
// data folder. Examines no file.
Result<DataPaths> resolve_data_paths();

// The paths of the data folder dir.
DataPaths data_paths_in(const std::filesystem::path& dir);

std::filesystem::path models_dir(const std::filesystem::path& data_dir);

}  // namespace quillery
