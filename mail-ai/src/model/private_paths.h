// The private-folder and private-file checks the model files rely on: the
// folder of a model file is created owner-only when missing and may grant
// access to nobody else; a model file is a regular file readable by its owner
// alone.
#pragma once

#include <filesystem>

#include "core/error.h"

namespace quillery::model_io {

Result<void> ensure_private_parent(const std::filesystem::path& path);
Result<void> protect_private_file(const std::filesystem::path& path);

}  // namespace quillery::model_io
