// A private scratch folder for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace quillery::testing {

// Owns the folder on disk. It cannot be copied, because each copy would delete the same folder
// when it goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so the buffer must be writable. The folder
        // it makes is 0700, which ensure_private_parent accepts.
        std::string pattern = (std::filesystem::temp_directory_path() / "quillery-pf-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // Gives the owner access again in case a test took it away. The error_code forms keep the
        // destructor from throwing.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    // Does not follow links. The failure value lies outside 07777, so it cannot equal a real mode.
    if (::lstat(path.c_str(), &info) != 0) return 0xFFFF;
    return info.st_mode & 07777;
}

// A file that cannot be opened reads as an empty string.
inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Names in folder that start with ".tmp".
inline int temporary_files_in(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".tmp")) ++count;
    return count;
}

}  // namespace quillery::testing
