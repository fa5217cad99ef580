// Random names for temporary files: ".tmp" and six ASCII letters or digits.
#pragma once

#include <string>

namespace quillery::private_file_detail {

inline constexpr int kTemporaryNameAttempts = 65536;

std::string random_temporary_name();

}  // namespace quillery::private_file_detail
