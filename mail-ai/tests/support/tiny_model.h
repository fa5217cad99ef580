// A tiny llama-architecture GGUF model written at test time: random weights
// from a fixed seed around a real vocabulary, with a ChatML template.
#pragma once

#include <filesystem>
#include <string>

#include "model/model_catalog.h"

namespace quillery::test {

// Writes the model into the folder under the given file name and gives the
// catalogue entry that accepts it.
ModelSpec write_tiny_model(const std::filesystem::path& folder, const std::string& file_name,
                           std::uint32_t train_context = 256);

std::string sha256_of_file(const std::filesystem::path& path);

// A fresh private temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quillery::test
