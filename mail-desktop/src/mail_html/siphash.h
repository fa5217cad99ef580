// SipHash-1-3 (one compression round, three finalisation rounds): a stable
// 64-bit hash for document ids. Not used for anything secret.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillery {

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace quillery
