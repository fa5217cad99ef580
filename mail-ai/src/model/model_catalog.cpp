/*
 * Holds the single built-in model entry and answers from file names and sizes alone whether it is
 * installed or partly fetched. The finished file and the partial one sit side by side in the
 * models folder, so turning one into the other is a rename. File contents are not read here.
 */
#include "model/model_catalog.h"

#include <algorithm>
#include <system_error>

namespace quillery {

namespace {

// A new file needs its address, digest and exact byte count changed together: the size decides
// what counts as installed, and the digest what passes verification.
const ModelSpec kDefaultModel{
    .id = "qwen3-4b-instruct-2507-q4_k_m",
    .display_name = "Qwen3 4B Instruct",
    .file_name = "Qwen3-4B-Instruct-2507-Q4_K_M.gguf",
    .download_url = "https://huggingface.co/unsloth/Qwen3-4B-Instruct-2507-GGUF/resolve/"
                    "a06e946bb6b655725eafa393f4a9745d460374c9/Qwen3-4B-Instruct-2507-Q4_K_M.gguf",
    .sha256 = "3605803b982cb64aead44f6c1b2ae36e3acdb41d8e46c8a94c6533bc4c67e597",
    .license_name = "Apache-2.0",
    .license_url = "https://huggingface.co/Qwen/Qwen3-4B-Instruct-2507/blob/main/LICENSE",
    .size_bytes = 2'497'281'120ULL,
    .memory_gb = 3.5F,
};

// Length of a regular file seen without following links; none otherwise.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    // Links are refused before file_size, which would follow them and measure the target.
    if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

}  // namespace

// The span and the reference below point at a constant that lives as long as the program, so
// callers may keep pointers to it.
std::span<const ModelSpec> verified_catalog() { return {&kDefaultModel, 1}; }

const ModelSpec& default_model_spec() { return kDefaultModel; }

std::filesystem::path model_file_path(const ModelSpec& spec, const std::filesystem::path& models_folder) {
    return models_folder / spec.file_name;
}

std::filesystem::path partial_model_path(const ModelSpec& spec, const std::filesystem::path& models_folder) {
    return models_folder / (spec.file_name + ".part");
}

bool is_model_installed(const ModelSpec& spec, const std::filesystem::path& models_folder) {
    const auto size = regular_file_size(model_file_path(spec, models_folder));
    return size && *size == spec.size_bytes;
}

std::optional<std::uint64_t> partial_download_size(const ModelSpec& spec,
                                                   const std::filesystem::path& models_folder) {
    const auto size = regular_file_size(partial_model_path(spec, models_folder));
    if (!size) return std::nullopt;
    // An oversized partial file is reported as the full size, so progress cannot pass 100%.
    return std::min(*size, spec.size_bytes);
}

}  // namespace quillery
