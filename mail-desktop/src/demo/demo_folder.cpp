#include "demo/demo_folder.h"

#include "core/uuid.h"
#include "private_file/os_error.h"

#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#else
#include "private_file/private_file.h"
#endif

namespace quillery {

namespace {

std::string random_suffix() {
    std::string hex;
    for (const char c : new_uuid())
        if (c != '-') hex += c;
    return hex.substr(0, 16);
}

}  // namespace

#ifndef _WIN32

Result<void> create_fresh_private_folder(const std::filesystem::path& path) {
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

#else

Result<void> create_fresh_private_folder(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) || !std::filesystem::create_directory(path, ec))
        return fail("demo data folder exists or cannot be created: " + path.string());
    return ensure_private_parent(path / "mail.sqlite");
}

#endif

Result<std::filesystem::path> create_demo_data_folder() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return fail(os_error(ec.value()).context("no temporary folder"));
    const std::filesystem::path folder = temp / ("quillery-demo-" + random_suffix());
    if (auto made = create_fresh_private_folder(folder); !made) return fail(made.error());
    return folder;
}

}  // namespace quillery
