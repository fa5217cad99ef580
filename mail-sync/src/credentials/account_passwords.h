// Account passwords in the operating system's credential store: one entry per
// account, its user the account id, under the product's service identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/secret_string.h"

namespace quillery {

// A stored format: entries written under it must stay readable.
inline constexpr std::string_view kCredentialService = "app.quillery.mailclient";

// Overwrites an existing entry.
Result<void> store_account_password(const std::string& account_id, std::string_view password);
// Deleting an entry that does not exist succeeds.
Result<void> delete_account_password(const std::string& account_id);
// None when the store holds no entry for the account.
Result<std::optional<SecretString>> read_account_password(const std::string& account_id);

}  // namespace quillery
