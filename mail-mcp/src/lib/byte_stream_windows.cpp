/*
 * Carries the server's bytes over the C runtime's file descriptors, turning a failed call into an
 * error with the runtime's text.
 */
#include "lib/byte_stream.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <io.h>

namespace quillery::mcp {
namespace {

Error os_error() { return Error(std::strerror(errno)); }

class CrtSource final : public ByteSource {
public:
    // In text mode the runtime would turn CR LF into LF and take Ctrl-Z as the end of input.
    explicit CrtSource(int fd) : fd_(fd) { _setmode(fd_, _O_BINARY); }
    Result<std::size_t> read_some(char* buffer, std::size_t capacity) override {
        // _read reports its count as an int, so a single request must not exceed INT_MAX.
        unsigned int chunk = capacity > INT_MAX ? INT_MAX : static_cast<unsigned int>(capacity);
        int n = _read(fd_, buffer, chunk);
        if (n < 0) return fail(os_error());
        return static_cast<std::size_t>(n);
    }

private:
    int fd_;
};

class CrtSink final : public ByteSink {
public:
    // Text mode would write each LF as CR LF and so change the bytes sent.
    explicit CrtSink(int fd) : fd_(fd) { _setmode(fd_, _O_BINARY); }
    Result<void> write_all(std::string_view bytes) override {
        while (!bytes.empty()) {
            unsigned int chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<unsigned int>(bytes.size());
            int n = _write(fd_, bytes.data(), chunk);
            if (n < 0) return fail(os_error());
            // _write may accept only part of the chunk, so the loop goes on with what is left.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> standard_input() { return std::make_unique<CrtSource>(0); }
std::unique_ptr<ByteSink> standard_output() { return std::make_unique<CrtSink>(1); }

}  // namespace quillery::mcp
