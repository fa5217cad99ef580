/*
 * Decides whether the running Windows program can be updated in place, and launches the installer.
 * The location check resolves the program's path, compares its folder with the one registered for
 * the current user, and only then probes for write access. Applying an update hashes the installer
 * again and starts it as a detached process, without waiting for it to finish.
 */
#include "updates/update_install.h"

#include "core/ascii.h"

#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

namespace quillery {

namespace {

// The installer gets no console from this program and its own process group, so a Ctrl+C meant for
// this program does not reach it.
constexpr DWORD kInstallerFlags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;

std::string system_error_text(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

std::optional<std::filesystem::path> running_program() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that does not fit is cut and reported with the buffer's full size, so that length
    // counts as failure too.
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    buffer.resize(length);
    std::error_code error;
    // Resolved in the same way as the registered folder, so that links or relative parts do not
    // make equal places look different.
    auto canonical = std::filesystem::canonical(buffer, error);
    if (error) return std::nullopt;
    return canonical;
}

std::optional<std::filesystem::path> registered_install_dir() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quillery", 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0;
    DWORD bytes = 0;
    std::optional<std::filesystem::path> folder;
    // This first query asks only for the type and the size in bytes.
    if (RegQueryValueExW(key, L"InstallDir", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
        // The size is in bytes: 40 bytes are 20 characters, and the extra one stays null because
        // registry strings may be stored without a terminator.
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        // If the value has grown since the first query, this call fails and the folder stays
        // unset.
        if (RegQueryValueExW(key, L"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) ==
            ERROR_SUCCESS) {
            // Drops the stored terminator and whatever follows it, which the byte count may
            // include.
            value.resize(wcsnlen(value.c_str(), value.size()));
            const auto first = value.find_first_not_of(L" \t\r\n");
            const auto last = value.find_last_not_of(L" \t\r\n");
            if (first != std::wstring::npos) {
                std::error_code error;
                auto canonical = std::filesystem::canonical(value.substr(first, last - first + 1), error);
                if (!error) folder = canonical;
            }
        }
    }
    RegCloseKey(key);
    return folder;
}

std::wstring random_test_name() {
    static constexpr wchar_t alphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::wstring name = L".tmp";
    for (int i = 0; i < 6; ++i) name.push_back(alphabet[source() % 62]);
    return name;
}

}  // namespace

InstallLocation check_install_location() {
    const auto program = running_program();
    if (!program) return {};
    if (!ascii::iequals(program->filename().string(), "quillery.exe")) return {};
    const std::filesystem::path folder = program->parent_path();
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "Uninstall.exe", error)) return {};
    const auto installed = registered_install_dir();
    if (!installed) return {};
    if (ascii::to_lower(installed->string()) != ascii::to_lower(folder.string())) return {};
    // Creating a file tests the effective permissions directly. CREATE_NEW never opens an existing
    // file, and the probe vanishes when its handle is closed.
    const std::filesystem::path probe = folder / random_test_name();
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // The location has matched by now, so a refused probe is reported as Failed with a message and
    // not as NotInstalled.
    if (file == INVALID_HANDLE_VALUE)
        return {InstallLocationKind::Failed, "non hai i permessi per aggiornare Quillery in " + folder.string()};
    CloseHandle(file);
    return {InstallLocationKind::InPlace, {}};
}

Result<void> apply_prepared_update(const PreparedUpdate& update, bool relaunch) {
    if (!update.installer) return {};
    // Hashed right before the start, since the file may have changed on disk after the download.
    if (auto same = check_package_digest(*update.installer, update.sha256); !same) return same;
    // The quotes keep a path with spaces together as one argument.
    std::wstring command = L"\"" + update.installer->wstring() + L"\" /S";
    if (relaunch) command += L" /RELAUNCH";
    // TRUE makes the handle inheritable, without which the child could not use it as its standard
    // streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null_device;
    PROCESS_INFORMATION process{};
    const std::wstring folder = update.installer->parent_path().wstring();
    // CreateProcessW may write to the command line, hence the mutable buffer. The program is named
    // separately, so it is not searched for by parsing that line.
    const BOOL started = CreateProcessW(update.installer->c_str(), command.data(), nullptr, nullptr, TRUE,
                                        kInstallerFlags, nullptr, folder.c_str(), &startup, &process);
    // Read at once, because the CloseHandle call below could replace the error code.
    const DWORD failure = started ? 0 : GetLastError();
    if (null_device != INVALID_HANDLE_VALUE) CloseHandle(null_device);
    if (!started) return fail(system_error_text(failure));
    // Closing these handles only gives up this program's references; the installer keeps running.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace quillery
