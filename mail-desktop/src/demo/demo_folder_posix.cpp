#ifndef _WIN32

#include "demo/demo_folder.h"

#include "private_file/os_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillery {

namespace {

namespace fs = std::filesystem;

// Only one open of the hold file keeps this lock at a time, across programs.
bool take_lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace

Result<void> create_fresh_private_folder(const fs::path& path) {
    // mkdir never follows a link at the final name and fails on any existing entry.
    if (::mkdir(path.c_str(), 0700) != 0) {
        const int code = errno;
        return fail(os_error(code).context("demo data folder " + path.string()));
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fail(last_os_error().context("demo data folder " + path.string()));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return fail("demo data folder is not a folder of this user: " + path.string());
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return fail(last_os_error().context("demo data folder " + path.string()));
    return {};
}

namespace demo_folder_detail {

// The folder is made and locked under a staging name that no cleaner looks
// at, then put in place: a folder under a demo name holds its locked file
// from its first moment, so a program starting meanwhile never removes it.
Result<std::intptr_t> make_locked_folder(const fs::path& folder) {
    const fs::path staging = fs::path(folder).concat(".new");
    if (auto made = create_fresh_private_folder(staging); !made) return fail(made.error());
    const fs::path hold = staging / kHoldFileName;
    const int fd = ::open(hold.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // rename refuses a file, a link and any folder that is not an empty one of ours.
    if (fd < 0 || !take_lock(fd) || ::rename(staging.c_str(), folder.c_str()) != 0) {
        Error error = last_os_error().context("demo data folder " + folder.string());
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        fs::remove_all(staging, ec);
        return fail(std::move(error));
    }
    return static_cast<std::intptr_t>(fd);
}

bool remove_if_abandoned(const fs::path& folder) {
    struct stat entry {};
    if (::lstat(folder.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode)) return false;
    if (entry.st_uid != ::geteuid() || (entry.st_mode & 077) != 0) return false;
    const int fd = ::open((folder / kHoldFileName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    const bool free = fd >= 0 ? take_lock(fd) : errno == ENOENT && is_old_unheld_folder(folder);
    std::error_code ec;
    // remove_all takes links inside as links; only this user can write in the
    // folder, and in a sticky temporary folder no one else can swap it.
    const bool removed = free && fs::remove_all(folder, ec) > 0 && !ec;
    if (fd >= 0) ::close(fd);
    return removed;
}

void release_folder(const fs::path& folder, std::intptr_t lock) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    ::close(static_cast<int>(lock));
}

}  // namespace demo_folder_detail

}  // namespace quillery

#endif  // _WIN32
