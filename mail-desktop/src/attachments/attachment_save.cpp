/*
 * Writes an attachment to the path the user chose, after checking that the path names a file and
 * that its folder exists, so a missing folder is reported rather than created.
 */
#include "attachments/attachment_save.h"

#include "private_file/private_file.h"

#include <system_error>

namespace quillery {

Result<void> write_saved_attachment(const std::filesystem::path& path, std::string_view bytes) {
    if (!path.has_filename()) return fail("nome di file mancante: " + path.string());
    const std::filesystem::path folder = parent_folder_of(path);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return fail("cartella inesistente: " + folder.string());
    return replace_private_file(path, bytes);
}

}  // namespace quillery
