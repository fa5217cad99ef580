// What the account sheets do besides drawing: following the typed address,
// Enter in each sheet, choosing a provider, adding an account, and saving an
// account's edits, its signature and its replies switch.
#pragma once

#include "core/error.h"
#include "core/secret_string.h"
#include "engine/mail_transport.h"
#include "input/text_input.h"
#include "models/account.h"
#include "store/mail_archive.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

class Shell;
struct AccountForm;

void on_form_input_event(AccountForm& form, Shell& shell, TextInput& input, InputEvent event);
void choose_provider(AccountForm& form, Shell& shell, MailProvider provider);
void back_to_provider_list(AccountForm& form, Shell& shell);
void toggle_server_settings(AccountForm& form, Shell& shell);
// The provider's name, " · " and the address's local part with its first character upper-cased.
std::string default_account_name(std::string_view address, MailProvider provider);

// Checks the add form and, when it passes, starts the connect-and-verify job.
void validate_new_account(AccountForm& form, Shell& shell);
// Tests the connection, then stores the account and its password; the password is wiped when it ends.
Result<void> add_account_job(const MailArchive& store, MailTransport& transport, const Account& account,
                             SecretString password);
void finish_add_account(AccountForm& form, Shell& shell, Result<void> result, const Account& account,
                        MailProvider provider);

// The fields a sheet changed; everything else is kept as the store holds it.
struct AccountChanges {
    std::string account_id;
    std::optional<std::string> displayName, senderName, colorHex;
    std::optional<std::optional<std::string>> iconDomain;
    std::optional<AccountSignature> signatureConfig;
    std::optional<std::string> signature;
};

Account apply_account_changes(Account account, const AccountChanges& changes);
// Re-reads the account, applies the changes and saves it through the transport; the record written.
Result<Account> write_account_changes(const MailArchive& store, MailTransport& transport, const AccountChanges& changes,
                                      std::optional<std::string_view> new_password);

void save_account_edit(AccountForm& form, Shell& shell, const std::string& account_id);
void save_signature(AccountForm& form, Shell& shell, const std::string& account_id);
void finish_account_edit(AccountForm& form, Shell& shell);
void set_signature_in_replies(Shell& shell, const std::string& account_id, bool on);

}  // namespace quillery
