/*
 * Builds random ids from 16 bytes drawn by OpenSSL, sets the version and variant bits and writes
 * them as hyphenated hex; the upper-case form is the same text converted afterwards.
 */
#include "core/uuid.h"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quillery {

std::string new_uuid() {
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // Without a random source no safe id can be made; going on would
        // hand out colliding ids.
        std::fputs("fatal: the system random source is unavailable\n", stderr);
        std::abort();
    }
    // Only the high bits are replaced: 0xA7 in byte 6 becomes 0x47, and 0xFF in byte 8 becomes
    // 0xBF. The remaining 122 bits stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

std::string new_uuid_upper() {
    std::string text = new_uuid();
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace quillery
