/*
 * Decides whether an address may count as public. Text is parsed to bytes first and then judged by
 * the overload for its family. IPv4 passes unless a range refuses it, while IPv6 is refused unless
 * it lies in one accepted block and outside that block's exceptions.
 */
#include "platform/public_address.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <string>

namespace quillery {

namespace {

bool in_range(unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; }

// Joins two bytes, high byte first: 0x20 and 0x01 at index 0 give 0x2001.
unsigned group(const Ipv6Address& address, std::size_t index) {
    return (unsigned{address[2 * index]} << 8) | address[2 * index + 1];
}

bool is_ipv4_mapped(const Ipv6Address& address) {
    const bool zero_prefix = std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; });
    return zero_prefix && group(address, 5) == 0xffff;
}

}  // namespace

bool is_public_address(const Ipv4Address& address) {
    const unsigned a = address[0], b = address[1], c = address[2];
    if (a == 0 || a == 10 || a == 127 || a >= 224) return false;
    if (a == 169 && b == 254) return false;
    if (a == 172 && in_range(b, 16, 31)) return false;
    if (a == 192 && b == 168) return false;
    if (a == 192 && b == 0 && (c == 0 || c == 2)) return false;
    if (a == 192 && b == 88 && c == 99) return false;
    if (a == 198 && (b == 18 || b == 19)) return false;
    if (a == 198 && b == 51 && c == 100) return false;
    if (a == 203 && b == 0 && c == 113) return false;
    if (a == 100 && in_range(b, 64, 127)) return false;
    return true;
}

bool is_public_address(const Ipv6Address& address) {
    if (is_ipv4_mapped(address)) return is_public_address(Ipv4Address{address[12], address[13], address[14], address[15]});
    const unsigned first = group(address, 0), second = group(address, 1);
    if (!in_range(first, 0x2000, 0x3fff)) return false;
    if (first == 0x3ffe || first == 0x3fff || first == 0x2002) return false;
    // 2001:db8::1 is refused, and so is second group 0x01ff; 0x0200 is the first to pass, apart
    // from 0x0db8.
    if (first == 0x2001 && (second == 0x0db8 || second < 0x0200)) return false;
    return true;
}

bool is_public_address(std::string_view text) {
    // Only the plain numeric forms: a scope ("fe80::1%eth0") or a short IPv4
    // form ("127.1") is not an address here, and so is refused.
    const std::string address(text);
    Ipv4Address v4{};
    if (::inet_pton(AF_INET, address.c_str(), v4.data()) == 1) return is_public_address(v4);
    Ipv6Address v6{};
    if (::inet_pton(AF_INET6, address.c_str(), v6.data()) == 1) return is_public_address(v6);
    return false;
}

}  // namespace quillery
