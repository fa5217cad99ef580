// Where the shared mail database lives.
#pragma once

#include <filesystem>

#include "core/error.h"

namespace quillery::mcp {

// QUILLERY_DB_PATH, then OSTREL_DB_PATH, then QUILLERY_DATA_DIR/mail.sqlite,
// else <local application data>/Quillery-Desk/mail.sqlite. Empty variables
// count as unset; nothing is tested or created.
Result<std::filesystem::path> default_db_path();

// The user's local application-data folder.
Result<std::filesystem::path> local_app_data_dir();

}  // namespace quillery::mcp
