/*
 * Keeps a file's folder and the file itself for the owner alone. A missing folder is created and
 * narrowed, while an existing one is only judged and refused if too open; a file's own permissions
 * are rewritten.
 */
#include "model/private_paths.h"

#include <system_error>

namespace quillery::model_io {

namespace fs = std::filesystem;

namespace {

Error io_error(const std::error_code& ec) { return Error(ec.message()); }

// Any bit in this mask is too much: mode 0750 leaves 0050 and is refused, 0700 leaves nothing.
constexpr fs::perms kOthersAccess = fs::perms::group_all | fs::perms::others_all;

}  // namespace

Result<void> ensure_private_parent(const fs::path& path) {
    if (!path.has_filename()) return fail("Private file path must have a filename");
    // A bare file name lives in the current directory, which is then held to the same rule.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (ec) return fail(io_error(ec));
        fs::create_directories(folder, ec);
        if (ec) return fail(io_error(ec));
        // Only the last folder is narrowed; parents created along the way keep their default
        // permissions.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) return fail(io_error(ec));
    }
    const auto status = fs::status(folder, ec);
    if (ec) return fail(io_error(ec));
    if ((status.permissions() & kOthersAccess) != fs::perms::none) {
        return fail("Database directory grants access to other users; choose a private profile directory");
    }
    return {};
}

Result<void> protect_private_file(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec) return fail(io_error(ec));
    // Tested before permissions are set, because fs::permissions follows a link and would change
    // its target.
    if (fs::is_directory(status) || fs::is_symlink(status)) {
        return fail("Private path must be a regular file: " + path.string());
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) return fail(io_error(ec));
    return {};
}

}  // namespace quillery::model_io
