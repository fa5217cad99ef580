// A small model-like file and the catalogue entry that accepts it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <openssl/evp.h>

#include "model/model_catalog.h"
#include "support/tiny_model.h"

namespace quillery::test {

// The pattern repeats after 251 bytes (7, 138, 18, ...), so a chunk written at a wrong offset
// shows up unless it is off by a multiple of 251. The first four bytes become the magic that
// verification expects.
inline std::string fake_model_bytes(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + 7) % 251);
    data.replace(0, 4, "GGUF");
    return data;
}

// The temporary stream closes at the end of the statement, so the bytes are on hand for the next
// read. Existing content is replaced.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The digest is taken from a file, so data is first written to scratch, whose folder must exist;
// the file is removed again before returning.
inline ModelSpec spec_for(const std::string& data, const std::filesystem::path& scratch, const std::string& url) {
    write_file(scratch, data);
    ModelSpec spec;
    spec.id = "test";
    spec.file_name = "test-model.gguf";
    spec.download_url = url;
    spec.sha256 = sha256_of_file(scratch);
    spec.size_bytes = data.size();
    std::filesystem::remove(scratch);
    return spec;
}

inline std::filesystem::path private_models_folder(const TempFolder& root) {
    const auto folder = root.path() / "Models";
    std::filesystem::create_directory(folder);
    // Replaces the mode instead of adding to it, which drops group and other rights that the umask
    // may have left.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return folder;
}

}  // namespace quillery::test
