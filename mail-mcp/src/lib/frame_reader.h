// Reading standard input one line-feed-terminated frame at a time, with the
// frame size limit applied before any byte is copied.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "lib/byte_stream.h"

namespace quillery::mcp {

struct FrameLine {
    std::string text;
};
struct BadFrame {};
struct EndOfInput {};

using FrameOutcome = std::variant<FrameLine, BadFrame, EndOfInput, Error>;

class FrameReader {
public:
    explicit FrameReader(ByteSource& source, std::size_t buffer_size = 65536);

    FrameOutcome read_frame();

private:
    Result<bool> fill();  // false at end of input

    ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Replies go out through one 8,192-byte buffer, flushed after every reply.
class ReplyWriter {
public:
    explicit ReplyWriter(ByteSink& sink) : sink_(sink) { pending_.reserve(kBufferSize); }

    // The compact JSON of the reply and a line feed, then a flush.
    Result<void> write_reply(const Json& reply);
    Result<void> flush();

private:
    static constexpr std::size_t kBufferSize = 8192;
    Result<void> write(std::string_view bytes);

    ByteSink& sink_;
    std::string pending_;
};

}  // namespace quillery::mcp
