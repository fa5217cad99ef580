// Random names for temporary files: ".tmp" and six ASCII letters or digits.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string>

namespace quillery::private_file_detail {

inline constexpr int kTemporaryNameAttempts = 65536;

std::string random_temporary_name();

// The error of a temporary-file creation with the path concerned after it.
Error at_path(const Error& error, const std::filesystem::path& path);

}  // namespace quillery::private_file_detail
