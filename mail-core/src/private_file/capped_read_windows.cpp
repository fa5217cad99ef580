/*
 * Reads the start of a regular file on Windows. The entry's kind is looked up by path first and
 * again on the open handle, so a folder or link put there in between is still refused before any
 * byte is read.
 */
#ifdef _WIN32

#include "private_file/capped_read.h"

#include "private_file/entry_kind_windows.h"
#include "private_file/os_error.h"

#include <windows.h>

#include <algorithm>

namespace quillery {

namespace {

std::unexpected<ReadFailure> failure(ReadFault fault, Error error = Error()) {
    return std::unexpected<ReadFailure>(ReadFailure{fault, std::move(error)});
}

}  // namespace

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
    using namespace private_file_detail;
    EntryKind kind{};
    if (!entry_kind(path, kind)) {
        // Taken at once, because a later system call could overwrite the thread's error code.
        const DWORD code = ::GetLastError();
        return failure(is_missing_error(code) ? ReadFault::missing : ReadFault::unreadable,
                       os_error(static_cast<int>(code)));
    }
    if (kind != EntryKind::regular) return failure(ReadFault::not_regular);

    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, which lets the check
    // on the handle see it. Full sharing lets other programs keep writing, renaming or deleting
    // the file meanwhile.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (is_missing_error(code)) return failure(ReadFault::missing);
        return failure(ReadFault::unreadable, os_error(static_cast<int>(code)));
    }
    struct Closer {
        HANDLE handle;
        ~Closer() { ::CloseHandle(handle); }
    } closer{handle};

    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return failure(ReadFault::failed, last_os_error());
    if (is_folder_or_link(info.FileAttributes, info.ReparseTag)) return failure(ReadFault::not_regular);

    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        // The cast loses nothing, as the buffer size caps the value at 65536.
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
        DWORD got = 0;
        if (!::ReadFile(handle, buffer, wanted, &got, nullptr)) return failure(ReadFault::failed, last_os_error());
        // A successful read of zero bytes marks the end of the file. With a limit of 0 the loop
        // never runs and the result is empty.
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

}  // namespace quillery

#endif  // _WIN32
