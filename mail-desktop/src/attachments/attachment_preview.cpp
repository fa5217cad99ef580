/*
 * Stores an attachment's bytes under a fresh uuid folder for the desktop to open, and clears out
 * expired copies on the way. The type check comes first so that a refused name changes nothing on
 * disk, and the parent folder is prepared before the sweep and the write.
 */
#include "attachments/attachment_preview.h"

#include "core/uuid.h"
#include "attachments/attachment_file_name.h"
#include "private_file/private_file.h"

#include <chrono>
#include <system_error>

namespace quillery {

namespace {

namespace fs = std::filesystem;

constexpr auto kPreviewLifetime = std::chrono::hours(24);

fs::path utf8_path(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

// Only real directories go: a link planted in the folder is never followed
// into whatever it points at (remove_all removes a link itself, not its target).
void remove_old_preview_folders(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec) return;
    // Taken from the file clock so that it can be compared directly with last_write_time.
    const auto cutoff = fs::file_time_type::clock::now() - kPreviewLifetime;
    for (const fs::directory_entry& entry : entries) {
        std::error_code entry_ec;
        const fs::file_status status = entry.symlink_status(entry_ec);
        if (entry_ec || !fs::is_directory(status)) continue;
        const auto modified = fs::last_write_time(entry.path(), entry_ec);
        // An entry that cannot be examined is skipped and the sweep goes on with the next.
        if (entry_ec || modified >= cutoff) continue;
        fs::remove_all(entry.path(), entry_ec);
    }
}

}  // namespace

Result<fs::path> open_attachment_file(const fs::path& folder, std::string_view file_name, std::string_view bytes) {
    if (!is_common_attachment_type(file_name)) return fail(std::string(file_name) + ": anteprima non disponibile");
    // The call prepares a path's parent, so the child name serves only to make folder itself that
    // parent.
    if (auto made = ensure_private_parent(folder / "preview"); !made) return fail(made.error());
    remove_old_preview_folders(folder);
    // The name must be cleaned before it joins the path: "../a.pdf" would climb out of the uuid
    // folder, but becomes "_a.pdf".
    const fs::path target = folder / new_uuid() / utf8_path(safe_file_name(file_name));
    if (auto written = write_private_file(target, bytes); !written) return fail(written.error());
    return target;
}

}  // namespace quillery
