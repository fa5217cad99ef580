/*
 * Searches the embedded table from its start, so the first entry with an equal path wins.
 */
#include "assets/embedded_assets.h"

namespace quillery {

std::optional<std::string_view> embedded_asset(std::string_view path) {
    for (const EmbeddedFile& file : embedded_asset_files()) {
        if (file.path == path) return file.bytes;
    }
    return std::nullopt;
}

Result<std::optional<std::string_view>> EmbeddedAssets::load_asset(std::string_view path) const {
    // An unknown path is a success holding an empty optional, not an error.
    return embedded_asset(path);
}

Result<std::vector<std::string_view>> EmbeddedAssets::list_assets(std::string_view prefix) const {
    std::vector<std::string_view> paths;
    for (const EmbeddedFile& file : embedded_asset_files()) {
        // An empty prefix matches every path.
        if (file.path.starts_with(prefix)) paths.push_back(file.path);
    }
    return paths;
}

}  // namespace quillery
