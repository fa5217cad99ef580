#ifdef _WIN32

#include "demo/demo_folder.h"

#include "private_file/os_error.h"
#include "private_file/private_file.h"

#include <windows.h>

#include <system_error>

namespace quillery {

namespace {

namespace fs = std::filesystem;

// Open without sharing while its program runs.
fs::path hold_file(const fs::path& folder) { return folder / demo_folder_detail::kHoldFileName; }

}  // namespace

Result<void> create_fresh_private_folder(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)) || !fs::create_directory(path, ec))
        return fail("demo data folder exists or cannot be created: " + path.string());
    return ensure_private_parent(path / "mail.sqlite");
}

namespace demo_folder_detail {

// The temporary folder is the user's own here, so only the user's other
// demo runs could look at a folder between its making and its hold file.
Result<std::intptr_t> make_locked_folder(const fs::path& folder) {
    if (auto made = create_fresh_private_folder(folder); !made) return fail(made.error());
    const HANDLE hold = ::CreateFileW(hold_file(folder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (hold == INVALID_HANDLE_VALUE) {
        Error error = last_os_error().context("demo data folder " + folder.string());
        std::error_code ec;
        fs::remove_all(folder, ec);
        return fail(std::move(error));
    }
    return reinterpret_cast<std::intptr_t>(hold);
}

bool remove_if_abandoned(const fs::path& folder) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW(folder.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    // A real folder only: no link or junction is ever followed.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    const HANDLE hold = ::CreateFileW(hold_file(folder).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hold == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A running program holds it; without hold file, an earlier version's folder may still be in use.
        if (code != ERROR_FILE_NOT_FOUND || !is_old_unheld_folder(folder)) return false;
    } else {
        ::CloseHandle(hold);
    }
    std::error_code ec;
    return fs::remove_all(folder, ec) > 0 && !ec;
}

void release_folder(const fs::path& folder, std::intptr_t lock) {
    ::CloseHandle(reinterpret_cast<HANDLE>(lock));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace demo_folder_detail

}  // namespace quillery

#endif  // _WIN32
