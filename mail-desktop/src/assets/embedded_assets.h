// The program's static files (brand images, release notes, fonts, locale
// catalogues, the sample mail and the icon set), built into the executable and
// served by path. Lookups hand out views of the stored bytes, never copies.
#pragma once

#include "assets/embedded_file.h"
#include "core/error.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillery {

// The whole table, in its fixed order: brand, changelog, fonts, locales,
// samples, icons ("sf/<name>.svg").
std::span<const EmbeddedFile> embedded_asset_files();

// The bytes stored under exactly this path (case-sensitive), or nothing.
std::optional<std::string_view> embedded_asset(std::string_view path);

// The asset source the UI framework loads icons and images through. Stateless;
// safe to call from any thread, and it never fails.
struct EmbeddedAssets {
    Result<std::optional<std::string_view>> load_asset(std::string_view path) const;
    // The table's paths that start with the prefix, in table order.
    Result<std::vector<std::string_view>> list_assets(std::string_view prefix) const;
};

}  // namespace quillery
