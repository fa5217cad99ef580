/*
 * Carries a temporary file's handle and ownership from one object to another, and leaves the
 * system calls to close_handle and discard.
 */
#include "private_file/temporary_file.h"

namespace quillery {

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), open_(other.open_), owned_(other.owned_) {
    other.open_ = false;
    other.owned_ = false;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed and deleted first; overwriting the fields would leave its
        // handle open and its name behind.
        discard();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        open_ = other.open_;
        owned_ = other.owned_;
        other.open_ = false;
        other.owned_ = false;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() { discard(); }

void TemporaryFile::close() { close_handle(); }

}  // namespace quillery
