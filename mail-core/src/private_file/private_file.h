// Files and folders holding the user's mail or settings stay readable by the
// user (and the system) only. On Linux that is mode 0700 for folders and 0600
// for files; on Windows a protected DACL for OWNER RIGHTS and SYSTEM.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string_view>

namespace quillery {

// Makes sure the folder that will hold path exists and is private; a missing
// folder is created private, an existing one is only examined.
Result<void> ensure_private_parent(const std::filesystem::path& path);

// Makes an existing regular file private; a folder or a link is refused.
Result<void> protect_private_file(const std::filesystem::path& path);

// Makes sure the file exists (created empty and private when missing, never
// replacing a file another program created meanwhile) and that it and its
// SQLite "-wal" and "-shm" companions are private.
Result<void> create_private_file(const std::filesystem::path& path);

// Replaces the content of path with bytes atomically, through a private
// temporary file beside it that is flushed to disk and renamed over the target.
Result<void> write_private_file(const std::filesystem::path& path, std::string_view bytes);

// The same in a folder that must exist and is left as it is (a folder the
// user chose, which need not be private).
Result<void> replace_private_file(const std::filesystem::path& path, std::string_view bytes);

// The folder that holds path: its parent, or "." when it has none.
std::filesystem::path parent_folder_of(const std::filesystem::path& path);

}  // namespace quillery
