// The checks a new account passes before its connection is tested, in their
// fixed order, and the provider search of the add-account sheet.
#pragma once

#include "models/account.h"
#include "models/provider.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct AccountForm;

// The add form's texts as typed (untrimmed).
struct NewAccountTexts {
    std::string email, display_name, sender_name, username, icon_domain;
    std::string imap_host, imap_port, smtp_host, smtp_port;
};

// The typed texts a failed check is about: editing one of them makes its
// message stale.
enum class NewAccountField { email, password, sender_name, username, imap_host, imap_port, smtp_host, smtp_port };

// Every text the connection test uses: what a failed connection is about.
inline constexpr std::array<NewAccountField, 7> kConnectionFields{
    NewAccountField::email,     NewAccountField::password,  NewAccountField::username, NewAccountField::imap_host,
    NewAccountField::imap_port, NewAccountField::smtp_host, NewAccountField::smtp_port};

struct NewAccountFailure {
    std::string message;  // translated
    bool opens_server_settings = false;
    std::vector<NewAccountField> about;
};

std::optional<std::uint16_t> parse_port(std::string_view text);
bool address_has_forbidden_char(std::string_view text);
// Builds (and drops) a message from the account to itself.
bool test_message_builds(const Account& account);
bool add_form_complete(const AccountForm& form);

// The new account, with a fresh upper-case id, or the first failing check.
std::expected<Account, NewAccountFailure> check_new_account(const NewAccountTexts& texts, MailProvider provider,
                                                            const std::string& color,
                                                            const std::vector<Account>& accounts);

// The query is already trimmed and lower-cased.
bool provider_matches_search(std::string_view query, MailProvider provider);
// The matching providers in list order, those whose name holds the query first.
std::vector<MailProvider> filtered_providers(const AccountForm& form);
// Focuses and selects the provider search while the provider list is shown.
bool focus_provider_search(AccountForm& form, Shell& shell, qui::Window& window);

}  // namespace quillery
