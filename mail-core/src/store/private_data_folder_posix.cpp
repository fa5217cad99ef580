/*
 * Looks at a data folder without following links, refuses one that is not the user's own real
 * folder, and takes the group's and others' access away from one that is. The look by path decides
 * whether anything needs doing; the change goes through a descriptor whose target must pass the
 * same judgement again. A missing folder counts as success.
 */
#ifndef _WIN32

#include "store/private_data_folder.h"

#include "private_file/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillery {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
// Any of these bits lets someone besides the owner in: 0755 & 0077 leaves 0055, so the folder is
// changed, while 0700 leaves 0.
constexpr mode_t kOthersBits = 0077;

std::unexpected<RefusedDataFolder> refuse(RefusedDataFolder::Reason reason) {
    return std::unexpected(RefusedDataFolder{reason, {}});
}

std::unexpected<RefusedDataFolder> system_refusal() {
    return std::unexpected(RefusedDataFolder{RefusedDataFolder::Reason::Unchangeable, last_os_error().full()});
}

// The link test needs lstat's view; after fstat on an open descriptor it cannot match.
std::expected<void, RefusedDataFolder> judge(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return refuse(RefusedDataFolder::Reason::Link);
    if (!S_ISDIR(info.st_mode)) return refuse(RefusedDataFolder::Reason::NotAFolder);
    if (info.st_uid != ::geteuid()) return refuse(RefusedDataFolder::Reason::OtherOwner);
    return {};
}

}  // namespace

std::expected<void, RefusedDataFolder> make_data_folder_private(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return system_refusal();
    }
    if (auto judged = judge(info); !judged) return judged;
    if ((info.st_mode & kOthersBits) == 0) return {};
    // Changed through a descriptor opened without following links, and
    // judged again there, so a link swapped in after the look is not followed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return refuse(RefusedDataFolder::Reason::Link);
        if (errno == ENOTDIR) return refuse(RefusedDataFolder::Reason::NotAFolder);
        return system_refusal();
    }
    // Every branch settles the outcome before close, which could overwrite errno.
    std::expected<void, RefusedDataFolder> outcome;
    if (::fstat(fd, &info) != 0) outcome = system_refusal();
    else if (auto judged = judge(info); !judged) outcome = judged;
    else if (::fchmod(fd, kPrivateFolderMode) != 0) outcome = system_refusal();
    ::close(fd);
    return outcome;
}

}  // namespace quillery

#endif  // _WIN32
