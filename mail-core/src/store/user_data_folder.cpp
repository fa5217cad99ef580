/*
 * Names the user's data folder on systems other than Windows from the environment, with the
 * password database as the fallback for the home folder; nothing here creates the folder.
 */
#ifndef _WIN32

#include "store/user_data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillery {

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> user_local_data_folder() {
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    if (auto xdg = environment_path("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return xdg;
    std::optional<std::filesystem::path> home = environment_path("HOME");
    if (!home) {
        // Reached when HOME is unset or empty. The entry lives in storage a later call may
        // overwrite, so pw_dir is copied into a path at once.
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr &&
                                                          *entry->pw_dir != '\0')
            home = std::filesystem::path(entry->pw_dir);
    }
    if (!home) return std::nullopt;
    return *home / ".local" / "share";
}

}  // namespace quillery

#endif  // _WIN32
