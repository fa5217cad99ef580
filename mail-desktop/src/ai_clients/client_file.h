// Reading and replacing an AI client's configuration file. The client owns
// the file and may change it at any time, so a write first checks that the
// bytes on disk are still those the edit was made from, and keeps the old
// content in a private backup beside it.
#pragma once

#include "core/error.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

inline constexpr std::size_t kClientConfigLimit = 2 * 1024 * 1024;
inline constexpr const char* kConfigUnreadable =
    "Configurazione non leggibile. Correggila nelle impostazioni dell'app e riprova.";
inline constexpr const char* kConfigChanged = "La configurazione è cambiata. Aggiorna lo stato e riprova.";

// The file's bytes, or none when nothing is at the path. A folder or a link is refused.
Result<std::optional<std::string>> read_client_config(const std::filesystem::path& path);

// "name.ext" keeps its backup in "name.backup.ext"; a name without an
// extension in "name.backup.config".
std::filesystem::path config_backup_path(const std::filesystem::path& path);

// Replaces the file with `bytes` when it still holds `expected` (none: the
// file must still be missing). The old content goes to the backup first.
Result<void> write_config_with_backup(const std::filesystem::path& path, const std::optional<std::string>& expected,
                                      std::string_view bytes);

// The folder that holds the client's file: created owner-only when missing;
// an existing one must belong to the user and be writable by nobody else.
Result<void> ensure_client_folder(const std::filesystem::path& folder);

}  // namespace quillery
