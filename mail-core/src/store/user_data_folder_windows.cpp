/*
 * Looks up environment variables and the LocalAppData folder through wide-character Windows calls,
 * so names outside the code page survive.
 */
#ifdef _WIN32

#include "store/user_data_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quillery {

std::optional<std::filesystem::path> environment_path(const char* name) {
    // Each byte becomes one wide character, which suits ASCII variable names.
    const std::wstring wide(name, name + std::strlen(name));
    const wchar_t* value = ::_wgetenv(wide.c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> user_local_data_folder() {
    PWSTR folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    // Copied before the shell's buffer is freed, which is due on failure as well.
    if (SUCCEEDED(result) && folder != nullptr) path = std::filesystem::path(folder);
    ::CoTaskMemFree(folder);
    return path;
}

}  // namespace quillery

#endif  // _WIN32
