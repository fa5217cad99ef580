/*
 * Carries out the private-file steps on POSIX systems with mode bits. Folders are created
 * owner-only or, if already there, checked and refused when open to others; files are created or
 * changed to owner-only. Links are followed for folders, but not when an existing file's
 * protection is changed through a descriptor.
 */
#ifndef _WIN32

#include "private_file/os_error.h"
#include "private_file/platform.h"
#include "private_file/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillery {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
// All group and other bits; a mode is private when none of them is set.
constexpr mode_t kOthersBits = 0077;

Error not_regular(const std::filesystem::path& path) {
    return Error(private_file_detail::kNotRegularFile + path.string());
}

// Closes a descriptor when the scope ends.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

namespace private_file_detail {

Result<void> ensure_private_folder(const std::filesystem::path& folder) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as that folder.
    const bool missing = ::stat(folder.c_str(), &info) != 0;
    if (missing) {
        std::error_code ec;
        // Missing ancestors get the default mode; only the last folder is made private. A one-part
        // relative path has no ancestors to create.
        if (const auto ancestors = folder.parent_path(); !ancestors.empty())
            std::filesystem::create_directories(ancestors, ec);
        if (ec) return fail(os_error(ec.value()));
        // EEXIST means that the folder appeared since the check, which is no failure.
        if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return fail(last_os_error());
        // The umask may have taken bits away; the folder must end up exactly owner-only.
        if (::chmod(folder.c_str(), kPrivateFolderMode) != 0) return fail(last_os_error());
    }
    // Looked up again, because info holds nothing useful when the folder was missing above.
    if (::stat(folder.c_str(), &info) != 0) return fail(last_os_error());
    if (!S_ISDIR(info.st_mode)) return fail(os_error(ENOTDIR));
    // Mode 0750 leaves 0050 under the mask and is refused; 0700 leaves 0 and passes.
    if ((info.st_mode & kOthersBits) != 0)
        return fail("Database directory grants access to other users; choose a private profile directory");
    return {};
}

Result<void> create_missing_private_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return {};
    // O_EXCL makes the call fail if any entry is there, so an existing file is never opened or
    // emptied.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        if (errno == EEXIST) return {};
        return fail(last_os_error());
    }
    FdGuard guard{fd};
    if (::fstat(fd, &info) != 0) return fail(last_os_error());
    // The umask can only take bits away from 0600, so this serves file systems that report modes
    // of their own.
    if ((info.st_mode & kOthersBits) != 0 && ::fchmod(fd, kPrivateFileMode) != 0) return fail(last_os_error());
    return {};
}

Result<bool> entry_exists(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the entry itself, so a link whose target is gone still exists here.
    if (::lstat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT) return false;
    return fail(last_os_error());
}

}  // namespace private_file_detail

// A missing file is a failure here, which is why create_private_file asks entry_exists first.
Result<void> protect_private_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fail(last_os_error());
    if (!S_ISREG(info.st_mode)) return fail(not_regular(path));

    // Changing the mode through a descriptor opened without following links
    // keeps a link swapped in after the check from redirecting the change.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return fail(not_regular(path));
        if (errno != EACCES) return fail(last_os_error());
        // An unreadable file of ours: the path was checked just above.
        if (::chmod(path.c_str(), kPrivateFileMode) != 0) return fail(last_os_error());
        return {};
    }
    FdGuard guard{fd};
    if (::fstat(fd, &info) != 0) return fail(last_os_error());
    if (!S_ISREG(info.st_mode)) return fail(not_regular(path));
    // Sets the mode exactly, so execute bits and any missing owner bits change too.
    if (::fchmod(fd, kPrivateFileMode) != 0) return fail(last_os_error());
    return {};
}

}  // namespace quillery

#endif  // _WIN32
