// The verified catalogue of local models and the paths and cheap install
// checks built from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace quillery {

// One catalogue entry: the only model files the program accepts.
struct ModelSpec {
    std::string id;
    std::string display_name;
    std::string file_name;
    std::string download_url;
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::string license_name;
    std::string license_url;
    std::uint64_t size_bytes = 0;
    float memory_gb = 0;
};

std::span<const ModelSpec> verified_catalog();
// The catalogue's one entry, the default local model.
const ModelSpec& default_model_spec();

std::filesystem::path model_file_path(const ModelSpec& spec, const std::filesystem::path& models_folder);
std::filesystem::path partial_model_path(const ModelSpec& spec, const std::filesystem::path& models_folder);

// A regular file (links not followed) of exactly the catalogue size; no digest.
bool is_model_installed(const ModelSpec& spec, const std::filesystem::path& models_folder);
// Bytes of the partial download, capped at the model size; none when absent.
std::optional<std::uint64_t> partial_download_size(const ModelSpec& spec,
                                                   const std::filesystem::path& models_folder);

}  // namespace quillery
