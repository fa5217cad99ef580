/*
 * Cuts a byte stream into lines and sends JSON replies out through a buffer. read_frame draws on
 * fill, which reads a new block only once the last one is used up, so bytes after a line feed wait
 * for the next call. On the way out, write_reply gathers text in pending_ and ends with a flush.
 */
#include "lib/frame_reader.h"

#include <algorithm>
#include <cstring>

#include "core/utf8.h"
#include "lib/json_text.h"
#include "lib/unicode_text.h"

namespace quillery::mcp {

FrameReader::FrameReader(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(std::max<std::size_t>(buffer_size, 1)) {}

// Unread bytes are those from begin_ up to end_; a read that yields zero bytes counts as end of
// input.
Result<bool> FrameReader::fill() {
    if (begin_ < end_) return true;
    auto got = source_.read_some(buffer_.data(), buffer_.size());
    if (!got) return std::unexpected(got.error());
    begin_ = 0;
    end_ = *got;
    return end_ > 0;
}

FrameOutcome FrameReader::read_frame() {
    std::string collected;
    bool collected_any = false;
    bool too_long = false;
    for (;;) {
        auto available = fill();
        if (!available) return available.error();
        if (!*available) {
            if (too_long) return BadFrame{};
            // A last line without a line feed is still delivered as a frame.
            if (collected_any) break;
            return EndOfInput{};
        }
        const char* start = buffer_.data() + begin_;
        std::size_t size = end_ - begin_;
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', size));
        std::size_t n = feed ? static_cast<std::size_t>(feed - start) : size;
        begin_ += n + (feed ? 1 : 0);
        // The line feed is not counted: 2,097,152 bytes pass, one more does not.
        if (too_long || collected.size() + n > kFrameLimit) {
            // The rest of an overlong line is skipped without being kept.
            collected.clear();
            too_long = true;
            if (feed) return BadFrame{};
            continue;
        }
        collected.append(start, n);
        collected_any = true;
        if (feed) break;
    }
    // Checked on the whole line, since a character may straddle two blocks.
    if (!is_valid_utf8(collected)) return BadFrame{};
    return FrameLine{std::move(collected)};
}

Result<void> ReplyWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (pending_.size() == kBufferSize) {
            if (auto flushed = sink_.write_all(pending_); !flushed) return flushed;
            pending_.clear();
        }
        std::size_t take = std::min(bytes.size(), kBufferSize - pending_.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
    return {};
}

Result<void> ReplyWriter::write_reply(const Json& reply) {
    if (auto written = write(json_text(reply)); !written) return written;
    if (auto written = write("\n"); !written) return written;
    return flush();
}

// The buffer is emptied even when the sink fails, so those bytes are not sent twice.
Result<void> ReplyWriter::flush() {
    if (pending_.empty()) return {};
    auto flushed = sink_.write_all(pending_);
    pending_.clear();
    return flushed;
}

}  // namespace quillery::mcp
