// The update feed: the newest stable release in the top-level object, an
// optional newer beta beside it, and per platform one package described by
// address, exact size, SHA-256 digest and Ed25519 signature. The reader is
// strict about the members it knows and skips every other one.
#pragma once

#include "core/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

struct Payload {
    std::string url;
    std::uint64_t size = 0;
    std::string sha256;
    std::string signature;
};

struct FeedEntry {
    std::string version;
    std::string notes;
    std::optional<std::string> url;
    std::optional<Payload> macos;
    std::optional<Payload> windows;
};

struct Feed {
    FeedEntry stable;
    std::optional<FeedEntry> beta;
};

// The whole body, exactly one JSON object (white space may follow). Any fault,
// also in a part this program would not use, rejects the whole document.
Result<Feed> read_update_feed(std::string_view body);

}  // namespace quillery
