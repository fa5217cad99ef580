// The size of the model as people read it: decimal megabytes or gigabytes,
// with the decimal comma where the language writes one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillery {

std::string format_byte_size(std::uint64_t bytes, std::string_view language);

}  // namespace quillery
