// What a path names on Windows, without following a final link or junction.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <filesystem>

namespace quillery::private_file_detail {

enum class EntryKind { regular, folder_or_link };

// A folder, or a reparse point that is a name surrogate (symbolic link, junction).
inline bool is_folder_or_link(DWORD attributes, DWORD reparse_tag) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
}

// False with GetLastError set when the path cannot be examined.
inline bool entry_kind(const std::filesystem::path& path, EntryKind& kind) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    kind = is_folder_or_link(data.dwFileAttributes, data.dwReserved0) ? EntryKind::folder_or_link
                                                                       : EntryKind::regular;
    return true;
}

inline bool is_missing_error(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace quillery::private_file_detail

#endif  // _WIN32
