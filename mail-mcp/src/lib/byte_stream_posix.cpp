// POSIX pipes; the Windows form is in byte_stream_windows.cpp.
#ifndef _WIN32
#include "lib/byte_stream.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace quillery::mcp {
namespace {

Error os_error() { return Error(std::strerror(errno)); }

class FdSource final : public ByteSource {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    Result<std::size_t> read_some(char* buffer, std::size_t capacity) override {
        for (;;) {
            ssize_t n = ::read(fd_, buffer, capacity);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return fail(os_error());
        }
    }

private:
    int fd_;
};

class FdSink final : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {
        // A client that closes its end must give a write error, not end the
        // process before the error can be reported.
        std::signal(SIGPIPE, SIG_IGN);
    }
    Result<void> write_all(std::string_view bytes) override {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(os_error());
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> standard_input() { return std::make_unique<FdSource>(STDIN_FILENO); }
std::unique_ptr<ByteSink> standard_output() { return std::make_unique<FdSink>(STDOUT_FILENO); }

}  // namespace quillery::mcp

#endif  // _WIN32
