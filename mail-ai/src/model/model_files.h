// Safety and integrity checks of the model files, their removal, and the lock
// that keeps a download and a removal apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/cancellation.h"
#include "core/error.h"
#include "model/model_catalog.h"

namespace quillery {

// Held by a download for its whole run and by a removal while it removes;
// only ever try-locked.
std::mutex& model_install_lock();

inline constexpr const char* kInstallBusyText = "Download del modello ancora in corso";
inline constexpr const char* kNotAModelText = "Il file scaricato non è un modello valido";
inline constexpr const char* kModelCorruptText = "Il modello scaricato è danneggiato (controllo di integrità non superato)";

// The error of a verification that read a full-size file and found it is
// not the published model: retrying cannot help, only a fresh copy can.
bool is_damaged_model_error(std::string_view text);

// Something is at the path (links not followed).
bool model_path_exists(const std::filesystem::path& path);
// The file's folder is private and not a link; the path itself is absent or a
// regular file.
Result<void> check_model_path(const std::filesystem::path& path);
// check_model_path, then owner-only access on an existing file.
Result<void> protect_model_file(const std::filesystem::path& path);
// Size, "GGUF" magic and SHA-256 against the catalogue entry, streamed
// through one 4 MiB buffer; the flag is read before every read.
Result<void> verify_model_file(const ModelSpec& spec, const std::filesystem::path& path, const CancelFlag& cancel);
// The range answer of a resumed download must be exactly
// "bytes <start>-<end>/<total>".
Result<void> check_content_range(std::optional<std::string_view> header, std::uint64_t start, std::uint64_t end,
                                 std::uint64_t total);
// Removes the file at a model path; nothing there counts as removed.
Result<void> remove_model_path(const std::filesystem::path& path);
// Removes the model file, then the partial download, under the install lock.
Result<void> remove_model_files(const ModelSpec& spec, const std::filesystem::path& models_folder);

}  // namespace quillery
