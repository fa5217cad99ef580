// The release key's check of a package description: an Ed25519 signature
// over five lines that bind platform, version, exact size and digest.
#pragma once

#include "core/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// Standard base64 held to its canonical form: "=" padding required, no
// unused bits set, no white space or other bytes inside.
std::optional<std::string> decode_canonical_base64(std::string_view text);

// "quillery-update:v1", "windows", the version byte for byte, the size in
// decimal and the lower-cased digest, each ended by one line feed.
std::string update_signed_text(std::string_view version, std::uint64_t size, std::string_view sha256_lower);

// True only when the 64-byte signature verifies over the message with the
// 32-byte public key; any other length is simply false.
bool verify_ed25519(std::string_view public_key, std::string_view signature, std::string_view message);

}  // namespace quillery
