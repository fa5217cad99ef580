// A file created exclusively under a random name (".tmp" and six letters or
// digits) in the folder of its final target, so the final rename stays on one
// volume. It is deleted when the object goes away unless it was moved into place.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string_view>

namespace quillery {

class TemporaryFile {
public:
    // Creates the file in folder ("." when empty); a relative folder is made
    // absolute against the current directory first.
    static Result<TemporaryFile> create_in(const std::filesystem::path& folder);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& path() const { return path_; }

    // Writes all of bytes at the current position, repeating interrupted writes.
    Result<void> write_all(std::string_view bytes);
    // Flushes the file's content to disk.
    Result<void> flush_to_disk();
    // Closes the handle; the file stays until moved or destroyed. Lets another
    // library (SQLite) work on the path while this object still owns the name.
    void close();

    // Renames the file over target, replacing an existing file.
    Result<void> replace(const std::filesystem::path& target);
    // Moves the file to target only when target does not exist. Gives false
    // (and keeps the file) when target exists.
    Result<bool> move_no_replace(const std::filesystem::path& target);

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    TemporaryFile(std::filesystem::path path, Handle handle)
        : path_(std::move(path)), handle_(handle), open_(true), owned_(true) {}
    void close_handle() noexcept;
    void discard() noexcept;

    std::filesystem::path path_;
    Handle handle_{};
    bool open_ = false;   // handle_ is a live handle
    bool owned_ = false;  // the file at path_ is ours to delete
};

}  // namespace quillery
