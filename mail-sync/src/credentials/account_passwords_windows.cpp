// Windows Credential Manager behind the account-password interface: generic
// credentials whose target name is the service identifier and the account id.
#include <windows.h>
#include <wincred.h>

#include <string>

#include "credentials/account_passwords.h"

namespace quillery {
namespace {

// Each operation derives the same target name from the account id, so later reads and deletes find
// what a store wrote. Names are widened from UTF-8 for the wide-character API, while the password
// goes in and comes out as raw bytes. A failure carries the Windows error code under a context
// message.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    // The size is passed explicitly, so no terminator is counted: "abc" gives 3, and the wstring
    // adds its own.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::wstring target_name(const std::string& account_id) {
    return widen(std::string(kCredentialService) + ":" + account_id);
}

Error last_error() { return Error("Windows credential error " + std::to_string(GetLastError())); }

}  // namespace

Result<void> store_account_password(const std::string& account_id, std::string_view password) {
    std::wstring target = target_name(account_id);
    std::wstring user = widen(account_id);
    // The blob pointer is not const, and an own copy can be wiped after the write.
    std::string secret(password);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    BOOL written = CredWriteW(&credential, 0);
    // Built before the wipe, because a later call may overwrite the thread's last-error code.
    Error error = written ? Error() : last_error();
    wipe_bytes(secret);
    if (!written) return fail(error.context("Impossibile salvare la password nell'archivio credenziali"));
    return {};
}

Result<void> delete_account_password(const std::string& account_id) {
    std::wstring target = target_name(account_id);
    // An entry that is already absent counts as deleted, so repeating the call succeeds.
    if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
        return fail(last_error().context("Impossibile eliminare la password dall'archivio credenziali"));
    return {};
}

Result<std::optional<SecretString>> read_account_password(const std::string& account_id) {
    std::wstring target = target_name(account_id);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        // No stored password is a success holding an empty optional, which callers must tell apart
        // from an error.
        if (GetLastError() == ERROR_NOT_FOUND) return std::optional<SecretString>{};
        return fail(last_error().context("Impossibile leggere la password dall'archivio credenziali"));
    }
    std::optional<SecretString> password(
        std::in_place, std::string_view(reinterpret_cast<const char*>(credential->CredentialBlob),
                                        credential->CredentialBlobSize));
    // The password has been copied out by now; the API's buffer must be zeroed before CredFree
    // releases it.
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return password;
}

}  // namespace quillery
