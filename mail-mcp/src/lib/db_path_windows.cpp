/*
 * Looks up the current user's local application-data folder through the Windows shell.
 */
#include "lib/db_path.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quillery::mcp {

Result<std::filesystem::path> local_app_data_dir() {
    PWSTR folder = nullptr;
    HRESULT status = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    if (FAILED(status) || folder == nullptr) {
        // Windows wants the buffer freed even when the lookup fails; CoTaskMemFree accepts null.
        CoTaskMemFree(folder);
        return fail("Cannot determine the application's data directory");
    }
    std::filesystem::path path(folder);
    CoTaskMemFree(folder);
    return path;
}

}  // namespace quillery::mcp
