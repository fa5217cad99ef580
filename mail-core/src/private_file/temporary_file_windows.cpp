/*
 * Implements the temporary file with Win32 calls: CreateFileW claims a fresh name, WriteFile fills
 * it and MoveFileExW puts it in place. The open handle and the ownership of the name are separate
 * states, so a file can be moved while still open and deleted after it was closed. A failed move
 * leaves ownership unchanged, and the file then goes away with the object.
 */
#ifdef _WIN32

#include "private_file/os_error.h"
#include "private_file/temporary_file.h"
#include "private_file/temporary_name.h"

#include <windows.h>

#include <algorithm>

namespace quillery {

Result<TemporaryFile> TemporaryFile::create_in(const std::filesystem::path& folder) {
    std::error_code ec;
    // An absolute path keeps the later move and delete on this file if the current directory
    // changes.
    const std::filesystem::path base = folder.empty() || folder == "."
                                           ? std::filesystem::current_path(ec)
                                           : std::filesystem::absolute(folder, ec);
    if (ec) return fail(os_error(ec.value()));
    for (int attempt = 0; attempt < private_file_detail::kTemporaryNameAttempts; ++attempt) {
        std::filesystem::path candidate = base / private_file_detail::random_temporary_name();
        // Shared so that SQLite can open the path and the file can be renamed while it is open.
        const HANDLE handle = ::CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return TemporaryFile(std::move(candidate), handle);
        // The code is read at once, before another system call can overwrite it.
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            return fail(private_file_detail::at_path(os_error(static_cast<int>(code)), candidate));
    }
    return fail(private_file_detail::at_path(Error("too many temporary files exist"), base));
}

Result<void> TemporaryFile::write_all(std::string_view bytes) {
    if (!open_) return fail(os_error(ERROR_INVALID_HANDLE));
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so long input goes out in pieces of at most 1 GiB; 2.5
        // GiB needs at least three rounds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return fail(last_os_error());
        // Without this, a write that takes nothing would be repeated forever.
        if (written == 0) return fail(os_error(ERROR_WRITE_FAULT));
        bytes.remove_prefix(written);
    }
    return {};
}

Result<void> TemporaryFile::flush_to_disk() {
    if (!open_) return fail(os_error(ERROR_INVALID_HANDLE));
    if (!::FlushFileBuffers(handle_)) return fail(last_os_error());
    return {};
}

Result<void> TemporaryFile::replace(const std::filesystem::path& target) {
    // Write-through makes the call wait until the move is on disk. Copying is not allowed here, so
    // a target on another volume fails.
    if (!::MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(last_os_error());
    owned_ = false;
    return {};
}

Result<bool> TemporaryFile::move_no_replace(const std::filesystem::path& target) {
    if (!::MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        // The flags leave out replacement, so an existing target ends here and the file stays
        // owned.
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
        return fail(os_error(static_cast<int>(code)));
    }
    owned_ = false;
    return true;
}

void TemporaryFile::close_handle() noexcept {
    if (open_) ::CloseHandle(handle_);
    open_ = false;
}

void TemporaryFile::discard() noexcept {
    // The handle is closed before the delete, because Windows keeps a deleted file until its last
    // handle is closed.
    close_handle();
    if (owned_) ::DeleteFileW(path_.c_str());
    owned_ = false;
}

}  // namespace quillery

#endif  // _WIN32
