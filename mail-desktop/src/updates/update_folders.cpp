/*
 * Creates private work folders for updates and deletes those left behind. The two sides share
 * nothing but the name prefix: clean-up lists a directory, keeps the entries whose prefix, type,
 * owner and age all fit, and deletes them after the listing has ended.
 */
#include "updates/update_folders.h"

#include "core/uuid.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace quillery {

namespace {

bool is_stale_own_folder(const std::filesystem::path& path, std::chrono::system_clock::time_point now) {
    struct stat info {};
    // lstat describes the entry itself, so a symbolic link to a folder fails the directory test
    // below.
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    if (modified > now) return false;
    // The comparison is strict: a folder exactly 86400 seconds old stays.
    return now - modified > kStaleUpdateFolderAge;
}

}  // namespace

Result<std::filesystem::path> create_update_work_folder(const std::filesystem::path& temp) {
    const std::filesystem::path folder = temp / (std::string(kUpdateFolderPrefix) + new_uuid());
    if (::mkdir(folder.c_str(), 0700) != 0) return fail(std::strerror(errno));
    return folder;
}

void remove_stale_update_folders(const std::filesystem::path& temp, std::chrono::system_clock::time_point now) {
    std::error_code error;
    // Collected first, because deleting entries during the walk would change the directory under
    // the iterator.
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.filename().string().starts_with(kUpdateFolderPrefix) && is_stale_own_folder(path, now))
            stale.push_back(path);
    }
    for (const auto& path : stale) {
        // remove_all does not follow links, neither at the top nor inside.
        std::error_code ignored;
        // A separate error code per folder lets the loop go on when one cannot be removed.
        std::filesystem::remove_all(path, ignored);
    }
}

void cleanup_update_folders() {
    std::error_code error;
    const auto temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    remove_stale_update_folders(temp, std::chrono::system_clock::now());
}

}  // namespace quillery
