// The data folder holds the mail database and the preferences, so it must be
// the user's alone. A folder the user made by hand (mkdir gives 0755) is
// plainly theirs and is made private; one that is a link, not a folder, or
// someone else's is refused, since changing it would act on what the user
// did not choose.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace quillery {

struct RefusedDataFolder {
    enum class Reason {
        Link,          // the path is a symbolic link
        NotAFolder,    // something other than a folder has the name
        OtherOwner,    // the folder belongs to another user
        Unchangeable,  // the system refused to read or change it
    };
    Reason reason;
    std::string system_error;  // the system's words, for Unchangeable
};

// Makes an existing data folder of the user's own private (owner only); a
// missing one is left for the store's open to create private. Windows keeps
// the access check of the store's open.
std::expected<void, RefusedDataFolder> make_data_folder_private(const std::filesystem::path& folder);

}  // namespace quillery
