/*
 * Implements the temporary file with POSIX calls: it is opened under a fresh name, written through
 * its descriptor, then renamed or linked onto the target. The open descriptor and the ownership of
 * the name are tracked apart, so closing keeps the file and moving it leaves the descriptor open.
 * The moves flush just the folder entry, so content that must survive a crash needs flush_to_disk
 * first.
 */
#ifndef _WIN32

#include "private_file/os_error.h"
#include "private_file/temporary_file.h"
#include "private_file/temporary_name.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace quillery {

namespace {

// Makes a finished rename to target durable: the folder entry itself is flushed.
void flush_folder_of(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already succeeded by now, so a failure here is not reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<TemporaryFile> TemporaryFile::create_in(const std::filesystem::path& folder) {
    std::error_code ec;
    // An absolute path keeps discard on the right file if the current directory changes later.
    const std::filesystem::path base = folder.empty() || folder == "."
                                           ? std::filesystem::current_path(ec)
                                           : std::filesystem::absolute(folder, ec);
    if (ec) return fail(os_error(ec.value()));
    for (int attempt = 0; attempt < private_file_detail::kTemporaryNameAttempts; ++attempt) {
        std::filesystem::path candidate = base / private_file_detail::random_temporary_name();
        // O_EXCL makes a name that exists, even as a dangling link, fail with EEXIST; the loop
        // then tries another name.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return TemporaryFile(std::move(candidate), fd);
        if (errno != EEXIST) return fail(private_file_detail::at_path(last_os_error(), candidate));
    }
    return fail(private_file_detail::at_path(Error("too many temporary files exist"), base));
}

Result<void> TemporaryFile::write_all(std::string_view bytes) {
    if (!open_) return fail(os_error(EBADF));
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error());
        }
        // Without this, a write that takes nothing would be repeated forever.
        if (written == 0) return fail(os_error(EIO));
        // When 4,096 of 10,000 bytes were taken, the next round writes the remaining 5,904.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<void> TemporaryFile::flush_to_disk() {
    if (!open_) return fail(os_error(EBADF));
    if (::fsync(handle_) != 0) return fail(last_os_error());
    return {};
}

Result<void> TemporaryFile::replace(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return fail(last_os_error());
    // path_ still holds the old name, which discard must no longer delete.
    owned_ = false;
    flush_folder_of(target);
    return {};
}

Result<bool> TemporaryFile::move_no_replace(const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        // EINVAL and ENOSYS lead to the link fallback; another error ends the move with the file
        // still owned.
        if (errno != EINVAL && errno != ENOSYS) return fail(last_os_error());
        // A file system without RENAME_NOREPLACE: link() never replaces either;
        // the temporary name is removed once the new name exists.
        if (::link(path_.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) return false;
            return fail(last_os_error());
        }
        ::unlink(path_.c_str());
    }
    owned_ = false;
    flush_folder_of(target);
    return true;
}

void TemporaryFile::close_handle() noexcept {
    if (open_) ::close(handle_);
    open_ = false;
}

void TemporaryFile::discard() noexcept {
    close_handle();
    if (owned_) ::unlink(path_.c_str());
    owned_ = false;
}

}  // namespace quillery

#endif  // _WIN32
