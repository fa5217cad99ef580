/*
 * Reads the start of a regular file on POSIX systems. The path is examined first, then opened,
 * then the open descriptor is examined again, because the entry may change between the first two
 * steps; only then are bytes read.
 */
#ifndef _WIN32

#include "private_file/capped_read.h"

#include "private_file/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillery {

namespace {

// The error stays empty where the fault alone tells what happened.
std::unexpected<ReadFailure> failure(ReadFault fault, Error error = Error()) {
    return std::unexpected<ReadFailure>(ReadFailure{fault, std::move(error)});
}

}  // namespace

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return failure(errno == ENOENT ? ReadFault::missing : ReadFault::unreadable, last_os_error());
    if (!S_ISREG(info.st_mode)) return failure(ReadFault::not_regular);

    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO swapped in after the check is not followed or waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return failure(ReadFault::missing);
        // With O_NOFOLLOW, ELOOP is how open reports that the final entry is a link.
        if (errno == ELOOP) return failure(ReadFault::not_regular);
        return failure(ReadFault::unreadable, last_os_error());
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) return failure(ReadFault::failed, last_os_error());
    if (!S_ISREG(info.st_mode)) return failure(ReadFault::not_regular);

    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        // With a limit of 100000, the first pass asks for up to 65536 bytes and, if it gets them,
        // the next for 34464. A longer file is cut at the limit without a sign to the caller.
        const std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0) {
            // A signal interrupted the read before any byte arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            return failure(ReadFault::failed, last_os_error());
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace quillery

#endif  // _WIN32
