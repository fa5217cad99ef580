// One HTTP client for all byte ranges of a model download.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/cancellation.h"
#include "core/error.h"

namespace quillery {

struct HttpSettings {
    std::chrono::seconds whole_request{120};
    std::chrono::seconds connect{30};
    // Longest wait for the response head or for more of the body.
    std::chrono::seconds stall{60};
    long max_redirects = 5;
    // Schemes of the first request and of redirects: a redirect never leaves
    // https.
    std::string protocols = "https";
    std::string redirect_protocols = "https";
};

// Reads an HTTP header value that must be visible ASCII (tabs allowed).
std::optional<std::string_view> visible_header_value(std::string_view value);
// A Content-Length of digits with one optional leading "+", within 64 bits.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

class RangeClient {
public:
    // Called with each piece of the body once the answer passed its checks;
    // an error aborts the transfer and is what fetch returns.
    using ChunkSink = std::function<Result<void>(std::string_view)>;

    static Result<RangeClient> create(const HttpSettings& settings);
    RangeClient(RangeClient&&) noexcept;
    RangeClient& operator=(RangeClient&&) noexcept;
    ~RangeClient();

    // GET of bytes start..=end of a file of `total` bytes: a 206 with the
    // exact Content-Range, or a 200 when the range is the whole file, and a
    // Content-Length (when given) of the range's length.
    Result<void> fetch(const std::string& url, std::uint64_t start, std::uint64_t end, std::uint64_t total,
                       const CancelFlag& cancel, const ChunkSink& sink);

private:
    struct Impl;
    explicit RangeClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillery
