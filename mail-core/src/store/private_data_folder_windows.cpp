#include "store/private_data_folder.h"

namespace quillery {

// A folder's access list on Windows comes from its parent and is checked by
// the store's open (ensure_private_parent): nothing is changed here.
std::expected<void, RefusedDataFolder> make_data_folder_private(const std::filesystem::path&) { return {}; }

}  // namespace quillery
