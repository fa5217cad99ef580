// Writing a fetched attachment to disk so the desktop can open it. Each
// opening gets its own private folder, so two attachments of the same name
// never overwrite each other; copies older than a day disappear on a later
// opening. Nothing marks the file as downloaded on Linux (no zone marker).
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string_view>

namespace quillery {

// Writes bytes as folder/<random uuid>/<safe_file_name(file_name)>: the
// preview folder and the uuid folder mode 0700, the file 0600, written
// atomically. A name that is_common_attachment_type refuses fails with
// "<file name>: anteprima non disponibile" and nothing is touched. Before
// writing, every entry of folder that is a real directory (never a link)
// last modified more than 24 hours ago is removed; clean-up failures are
// ignored. Runs on a background thread (the attachment job).
Result<std::filesystem::path> open_attachment_file(const std::filesystem::path& folder, std::string_view file_name,
                                                   std::string_view bytes);

}  // namespace quillery
