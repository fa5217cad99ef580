/*
 * Builds the private-file operations out of the per-platform steps and the temporary file.
 * Creating a file checks its folder, creates what is missing and then protects the file and its
 * companions; writing one checks the folder and swaps in a complete new file. Each step runs only
 * if the one before succeeded, and the first failure is returned.
 */
#include "private_file/private_file.h"

#include "private_file/platform.h"
#include "private_file/temporary_file.h"

namespace quillery {

namespace detail = private_file_detail;

std::filesystem::path parent_folder_of(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    // A bare name such as "mail.db" has an empty parent, which stands for the current folder.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

Result<void> ensure_private_parent(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    // Refuses paths that name no file, such as "/", "folder/" or "..".
    if (name.empty() || name == "." || name == ".." || !path.has_relative_path())
        return fail("Private file path must have a filename");
    return detail::ensure_private_folder(parent_folder_of(path));
}

Result<void> create_private_file(const std::filesystem::path& path) {
    if (auto parent = ensure_private_parent(path); !parent) return parent;
    if (auto created = detail::create_missing_private_file(path); !created) return created;

    const std::filesystem::path name = path.filename();
    std::filesystem::path wal = path, shm = path;
    // "mail.db" becomes "mail.db-wal": the suffix follows the whole name, extension included.
    wal.replace_filename(name.native() + std::filesystem::path("-wal").native());
    shm.replace_filename(name.native() + std::filesystem::path("-shm").native());
    for (const std::filesystem::path& each : {path, wal, shm}) {
        auto exists = detail::entry_exists(each);
        if (!exists) return fail(exists.error());
        // The companions may well be absent, and protect_private_file fails on a missing file.
        if (!*exists) continue;
        if (auto protect = protect_private_file(each); !protect) return protect;
    }
    return {};
}

Result<void> write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    if (auto parent = ensure_private_parent(path); !parent) return parent;
    return replace_private_file(path, bytes);
}

Result<void> replace_private_file(const std::filesystem::path& path, std::string_view bytes) {
    // Made in the target's own folder, since a rename cannot cross file systems.
    auto temporary = TemporaryFile::create_in(parent_folder_of(path));
    if (!temporary) return fail(temporary.error());
    // Protected while still empty, so the content is never in a file with wider access. The flush
    // then comes before the replacement, so that the target's name is not given to data still
    // waiting to reach the disk.
    if (auto protect = protect_private_file(temporary->path()); !protect) return protect;
    if (auto written = temporary->write_all(bytes); !written) return written;
    if (auto flushed = temporary->flush_to_disk(); !flushed) return flushed;
    return temporary->replace(path);
}

}  // namespace quillery
