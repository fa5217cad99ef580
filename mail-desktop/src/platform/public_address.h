// The filter that keeps fetches named by outside mail (sender icons, remote
// images) away from the user's own machine, the local network and the
// reserved and documentation ranges. The HTTP client's name resolution drops
// every resolved address for which is_public_address is false.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillery {

using Ipv4Address = std::array<std::uint8_t, 4>;
using Ipv6Address = std::array<std::uint8_t, 16>;  // network byte order

bool is_public_address(const Ipv4Address& address);
// An IPv4-mapped address (::ffff:a.b.c.d) is judged as its IPv4 address.
bool is_public_address(const Ipv6Address& address);
// A textual IPv4 or IPv6 address; text that is not an address is refused.
bool is_public_address(std::string_view text);

}  // namespace quillery
