#ifndef _WIN32

#include "ai_clients/client_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillery {

namespace {

constexpr mode_t kNewFolderMode = 0700;
constexpr mode_t kWritableByOthers = 0022;

Error os_error_text(int code) { return Error(std::generic_category().message(code)); }

}  // namespace

// The client's own folder is usually 0755, which is fine: only a folder that
// someone else could write into (and so swap the file under us) is refused.
Result<void> ensure_client_folder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) return fail(os_error_text(errno));
        std::error_code ec;
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
        if (ec) return fail(ec.message());
        if (::mkdir(folder.c_str(), kNewFolderMode) != 0 && errno != EEXIST) return fail(os_error_text(errno));
        if (::stat(folder.c_str(), &info) != 0) return fail(os_error_text(errno));
    }
    if (!S_ISDIR(info.st_mode)) return fail(os_error_text(ENOTDIR));
    if (info.st_uid != ::geteuid() || (info.st_mode & kWritableByOthers) != 0)
        return fail("Settings folder is not private to this user: " + folder.string());
    return {};
}

}  // namespace quillery

#endif  // _WIN32
