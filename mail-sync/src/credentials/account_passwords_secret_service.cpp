// Secret Service (libsecret) behind the account-password interface; Windows
// builds use account_passwords_windows.cpp instead.
#if !defined(_WIN32)
#include <libsecret/secret.h>

#include <string>

#include "credentials/account_passwords.h"

namespace quillery {
namespace {

// A stored format, like the service identifier: the schema name and its
// attribute names must not change.
const SecretSchema* password_schema() {
    // Static, so the returned pointer stays valid for every libsecret call. The entry with a null
    // name ends the attribute list.
    static const SecretSchema schema = {
        "app.quillery.mailclient.AccountPassword",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes ownership of the GError: its text is read first, then it is freed. The fallback is used
// when there is no error object or it has no message.
Error take_error(GError* error, const char* fallback) {
    Error result(error != nullptr && error->message != nullptr ? error->message : fallback);
    if (error != nullptr) g_error_free(error);
    return result;
}

// The default store, connected once per process (libsecret keeps it).
Result<void> default_store() {
    GError* error = nullptr;
    // Connecting up front lets a missing service be reported apart from a failure of the operation
    // itself.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr) return fail(take_error(error, "Secret Service not available"));
    // The call returns a reference that belongs to the caller, so it is dropped here.
    g_object_unref(service);
    return {};
}

// A std::string because libsecret needs a terminated C string, which a string_view does not
// promise.
const std::string service_name(kCredentialService);

}  // namespace

Result<void> store_account_password(const std::string& account_id, std::string_view password) {
    if (auto store = default_store(); !store) return store;
    // The view may lack a terminator, so the password is copied; the copy is wiped below.
    std::string secret(password);
    // The label is only for display. Entries are found by their service and account attributes.
    std::string label = service_name + " " + account_id;
    GError* error = nullptr;
    // The attributes are name and value pairs that must end with nullptr, or libsecret would read
    // past the arguments. An entry with the same pair is replaced.
    gboolean stored = secret_password_store_sync(password_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "service", service_name.c_str(),
                                                 "account", account_id.c_str(), nullptr);
    // Wiped before the result is checked, so the failure path does not skip it.
    wipe_bytes(secret);
    if (!stored)
        return fail(take_error(error, "store failed").context("Impossibile salvare la password nell'archivio credenziali"));
    return {};
}

Result<void> delete_account_password(const std::string& account_id) {
    if (auto store = default_store(); !store) return store;
    GError* error = nullptr;
    // The return value is ignored because it is also false when nothing matched; only the GError
    // marks a real failure.
    secret_password_clear_sync(password_schema(), nullptr, &error, "service", service_name.c_str(), "account",
                               account_id.c_str(), nullptr);
    if (error != nullptr)
        return fail(take_error(error, "delete failed")
                        .context("Impossibile eliminare la password dall'archivio credenziali"));
    return {};
}

Result<std::optional<SecretString>> read_account_password(const std::string& account_id) {
    if (auto store = default_store(); !store)
        return fail(store.error().context("Archivio credenziali non disponibile"));
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(password_schema(), nullptr, &error, "service", service_name.c_str(),
                                                "account", account_id.c_str(), nullptr);
    // Checked before the null test below, since a null result alone can mean either a failure or
    // no entry.
    if (error != nullptr) {
        if (secret != nullptr) secret_password_free(secret);
        return fail(take_error(error, "read failed")
                        .context("Impossibile leggere la password dall'archivio credenziali"));
    }
    // No error and no secret means that the account has no entry, which is a success with an empty
    // optional.
    if (secret == nullptr) return std::optional<SecretString>{};
    // Built before the free below, while libsecret's buffer is still valid.
    std::optional<SecretString> password(std::in_place, secret);
    secret_password_free(secret);  // wipes the buffer
    return password;
}

}  // namespace quillery

#endif  // !defined(_WIN32)
