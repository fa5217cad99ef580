/*
 * Leaves the check to ensure_private_parent; "config" merely makes `folder` the parent.
 */
#include "ai_clients/client_file.h"

#include "private_file/private_file.h"

namespace quillery {

Result<void> ensure_client_folder(const std::filesystem::path& folder) {
    return ensure_private_parent(folder / "config");
}

}  // namespace quillery
