/*
 * Carries out the private-file steps on Windows with access lists in place of mode bits. A new
 * folder gets a fixed private list that its content inherits, and every folder, new or old, then
 * has its entries checked one by one. A new file starts as a temporary file in its folder and is
 * moved into place; an existing one gets the file list directly.
 */
#ifdef _WIN32

#include "private_file/entry_kind_windows.h"
#include "private_file/os_error.h"
#include "private_file/platform.h"
#include "private_file/private_file.h"
#include "private_file/temporary_file.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace quillery {

namespace {

// Full access for OWNER RIGHTS and SYSTEM; the P keeps entries of the parent folder from being
// inherited.
constexpr const wchar_t* kFileSddl = L"D:P(A;;FA;;;OW)(A;;FA;;;SY)";
// OICI passes the same entries on to files and subfolders created inside.
constexpr const wchar_t* kFolderSddl = L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)";

// Frees the descriptors below, which the system allocates and leaves to the caller to release with
// LocalFree.
struct LocalFreeGuard {
    HLOCAL memory;
    ~LocalFreeGuard() { ::LocalFree(memory); }
};

Result<void> apply_private_dacl(const std::filesystem::path& path, bool folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(folder ? kFolderSddl : kFileSddl, SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return fail(last_os_error());
    LocalFreeGuard guard{descriptor};
    BOOL present = FALSE, defaulted = FALSE;
    // Will point into the descriptor, so it is valid only while the guard holds that memory.
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present)
        return fail(last_os_error());
    // The call below takes a non-const name, hence the writable copy.
    std::wstring name = path.wstring();
    const DWORD rc = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, dacl, nullptr);
    // This function returns its error code instead of setting the last error, so the code is
    // passed on directly.
    if (rc != ERROR_SUCCESS) return fail(os_error(static_cast<int>(rc)));
    return {};
}

// Whether an access entry may stand in a private folder. Besides the owner and SYSTEM, it accepts
// administrators, who can take ownership anyway, and the two identities that stand for the owner.
bool accepted_identity(PSID sid, PSID owner) {
    return ::EqualSid(sid, owner) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
           ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid) ||
           ::IsWellKnownSid(sid, WinCreatorOwnerSid);
}

Result<void> check_private_folder(const std::filesystem::path& folder) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD rc = ::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                             &dacl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) return fail(os_error(static_cast<int>(rc)));
    LocalFreeGuard guard{descriptor};
    // A missing list means full access for everyone, unlike an empty one, which grants nothing and
    // passes the loop below.
    if (dacl == nullptr || owner == nullptr) return fail("Database directory has no private DACL");
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) return fail(last_os_error());
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // An entry that denies access cannot open the folder to others.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        // Other entry types may be laid out differently, so their identity cannot be read by the
        // cast below; they are refused rather than skipped.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return fail("Unsupported database directory access rule; choose a private profile directory");
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // SidStart is the first part of the identity, which is stored inside the entry itself, so
        // its address serves as the SID.
        if (!accepted_identity(reinterpret_cast<PSID>(&allowed->SidStart), owner))
            return fail("Database directory grants access to other users; choose a private profile directory");
    }
    return {};
}

}  // namespace

namespace private_file_detail {

Result<void> ensure_private_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    // Noted before the creation, because afterwards a new folder could not be told from an old
    // one, whose access list must stay untouched.
    const bool missing = !std::filesystem::exists(folder, ec);
    std::error_code created;
    // Also creates missing ancestors and reports no error for a folder already there. Only the
    // last folder gets the private list.
    std::filesystem::create_directories(folder, created);
    if (created) return fail(os_error(created.value()));
    if (missing) {
        if (auto applied = apply_private_dacl(folder, true); !applied) return applied;
    }
    return check_private_folder(folder);
}

Result<void> create_missing_private_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return {};
    // The temporary file inherits the private folder's access list; the move never replaces a file.
    auto temporary = TemporaryFile::create_in(parent_folder_of(path));
    if (!temporary) return fail(temporary.error());
    // Closed before the move, since Windows can refuse to rename a file that is still open.
    temporary->close();
    auto moved = temporary->move_no_replace(path);
    if (!moved) return fail(moved.error());
    return {};
}

Result<bool> entry_exists(const std::filesystem::path& path) {
    EntryKind kind{};
    if (entry_kind(path, kind)) return true;
    // Read straight after the failed lookup, before another call can replace it; errors other than
    // a missing file or path are failures, not a "no".
    const DWORD code = ::GetLastError();
    if (is_missing_error(code)) return false;
    return fail(os_error(static_cast<int>(code)));
}

}  // namespace private_file_detail

Result<void> protect_private_file(const std::filesystem::path& path) {
    private_file_detail::EntryKind kind{};
    // entry_kind leaves the last error set on failure, so nothing may come between the two calls.
    if (!private_file_detail::entry_kind(path, kind)) return fail(last_os_error());
    if (kind != private_file_detail::EntryKind::regular)
        return fail(private_file_detail::kNotRegularFile + path.string());
    return apply_private_dacl(path, false);
}

}  // namespace quillery

#endif  // _WIN32
