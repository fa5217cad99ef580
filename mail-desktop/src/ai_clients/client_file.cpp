/*
 * Reads a client's configuration whole and replaces it under a size cap, a comparison with the
 * expected content and a backup. A missing file is a normal result, an empty optional, and is kept
 * apart from a file with no bytes. The write reads the file again through read_client_config, so
 * both ends of an edit refuse the same kinds of file.
 */
#include "ai_clients/client_file.h"

#include "private_file/capped_read.h"
#include "private_file/private_file.h"

#include <system_error>

namespace quillery {

namespace {

constexpr const char* kNotRegular = "Private path must be a regular file: ";

Error not_regular(const std::filesystem::path& path) { return Error(kNotRegular + path.string()); }

}  // namespace

Result<std::optional<std::string>> read_client_config(const std::filesystem::path& path) {
    // One byte more than the limit is requested so that an oversized file can be told from one of
    // exactly 2097152 bytes, which is still accepted.
    auto bytes = read_regular_file(path, kClientConfigLimit + 1);
    if (!bytes) {
        switch (bytes.error().fault) {
            case ReadFault::missing: return std::optional<std::string>();
            case ReadFault::not_regular: return fail(not_regular(path));
            case ReadFault::unreadable:
            case ReadFault::failed: return fail(bytes.error().error);
        }
    }
    if (bytes->size() > kClientConfigLimit) return fail(kConfigUnreadable);
    return std::optional<std::string>(std::move(*bytes));
}

std::filesystem::path config_backup_path(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    std::filesystem::path backup = path;
    // A leading dot starts no extension: .config becomes .config.backup.config, while a.b.json
    // becomes a.b.backup.json.
    if (name == ".." || dot == std::string::npos || dot == 0)
        return backup.replace_filename(name + ".backup.config");
    return backup.replace_filename(name.substr(0, dot) + ".backup" + name.substr(dot));
}

Result<void> write_config_with_backup(const std::filesystem::path& path, const std::optional<std::string>& expected,
                                      std::string_view bytes) {
    if (bytes.size() > kClientConfigLimit) return fail(kConfigUnreadable);
    if (auto folder = ensure_client_folder(parent_folder_of(path)); !folder) return folder;
    auto current = read_client_config(path);
    if (!current) return fail(current.error());
    if (!*current) {
        // The edit was made from a file that has since gone; writing now would bring it back.
        if (expected) return fail(kConfigChanged);
        return replace_private_file(path, bytes);
    }
    if (!expected || **current != *expected) return fail(kConfigChanged);

    const std::filesystem::path backup = config_backup_path(path);
    std::error_code ec;
    // symlink_status does not follow links, so a link at the backup's place is seen as one and
    // refused. A backup that does not exist yet is no error.
    const auto status = std::filesystem::symlink_status(backup, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return fail(ec.message());
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return fail(not_regular(backup));
    // If the backup cannot be saved, the function stops here with the configuration still
    // untouched.
    if (auto saved = replace_private_file(backup, **current); !saved) return saved;
    return replace_private_file(path, bytes);
}

}  // namespace quillery
