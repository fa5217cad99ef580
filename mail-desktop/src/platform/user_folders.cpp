/*
 * Finds the user's home folder and, from it, the folder where file dialogs start.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace quillery {

namespace {

std::filesystem::path system_profile_folder() {
#ifdef _WIN32
    return {};
#else
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? std::filesystem::path(entry->pw_dir) : std::filesystem::path();
#endif
}

}  // namespace

std::filesystem::path home_folder() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        if (const char* value = std::getenv(name)) return value;
    }
    return system_profile_folder();
}

std::filesystem::path file_dialog_start_folder() {
    const std::filesystem::path home = home_folder();
    std::error_code ec;
    // The error_code overload turns a failed lookup into "no such folder" instead of an exception.
    // An empty home is ruled out first, as "Downloads" alone would be resolved against the working
    // directory.
    if (!home.empty() && std::filesystem::is_directory(home / "Downloads", ec)) return home / "Downloads";
    return home;
}

}  // namespace quillery
