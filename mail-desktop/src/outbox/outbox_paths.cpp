/*
 * Builds and checks the paths of staged attachments, laid out as one folder per item id below
 * Outbox. The id check underlies the rest: no folder path is built, accepted or deleted unless its
 * id passes.
 */
#include "outbox/outbox_paths.h"

namespace quillery {

namespace {

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// symlink_status does not follow links, so a link to a directory is refused, as is a missing path.
bool is_real_folder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory && !ec;
}

}  // namespace

std::filesystem::path outbox_dir(const std::filesystem::path& data_dir) { return data_dir / "Outbox"; }

bool is_outbox_item_id(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? id[i] != '-' : !is_lower_hex(id[i])) return false;
    }
    // Index 14 holds the UUID version and index 19 its variant; the length test above makes both
    // reads valid.
    return id[14] == '4' && (id[19] == '8' || id[19] == '9' || id[19] == 'a' || id[19] == 'b');
}

Result<std::filesystem::path> outbox_item_folder(const std::filesystem::path& outbox, std::string_view id) {
    if (!is_outbox_item_id(id)) return fail("Identificativo dell'elemento in uscita non valido");
    return outbox / std::string(id);
}

Result<void> check_staged_path(const std::filesystem::path& outbox, std::string_view id,
                               const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    const std::string folder_name = folder.filename().string();
    // Compares path parts as written, without resolving them: Outbox/<id>/a.pdf passes, while
    // Outbox/<id>/sub/a.pdf fails because the parent of sub is not Outbox.
    const bool placed = folder.parent_path() == outbox && (id.empty() ? is_outbox_item_id(folder_name)
                                                                       : folder_name == id && is_outbox_item_id(id));
    const std::string name = path.filename().string();
    if (!placed || name.empty() || name == "." || name == "..") return fail("Percorso fuori dalla cartella dell'elemento");
    if (!is_real_folder(outbox) || !is_real_folder(folder))
        return fail("Cartella dell'elemento mancante o collegata altrove");
    return {};
}

void remove_outbox_folder(const std::filesystem::path& outbox, std::string_view id) {
    auto folder = outbox_item_folder(outbox, id);
    // Without this stop an empty id would name Outbox itself, and remove_all would delete every
    // item.
    if (!folder) return;
    std::error_code ec;
    std::filesystem::remove_all(*folder, ec);
}

}  // namespace quillery
