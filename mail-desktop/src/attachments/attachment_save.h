// Writing an attachment where the user chose to keep it.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string_view>

namespace quillery {

// Writes bytes to a path chosen in the save dialog: readable by the user
// only, never executable, through a temporary sibling renamed over the
// target (the dialog has already confirmed replacing an existing file). The
// folder must exist and is left as it is: the user's Downloads folder is
// usually not private, and that is not this file's business.
Result<void> write_saved_attachment(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillery
