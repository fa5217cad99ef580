/*
 * Turns the typed texts of the add form into an Account or the first failure found, and filters
 * the provider list by the search text. check_new_account parses both ports, fills a whole
 * Account, then tests it in a fixed order that ends with building a trial message. A failure
 * leaves through one helper that bundles the translated message, the server settings flag and the
 * fields concerned. The provider search relies on one normal form of the query, which
 * filtered_providers makes before it asks provider_matches_search about each provider.
 */
#include "accounts/new_account_checks.h"

#include <algorithm>

#include "accounts/account_form.h"
#include "accounts/provider_table.h"
#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "i18n/translator.h"
#include "models/address.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "smtp/message_builder.h"
#include "validate/server_address.h"

namespace quillery {

namespace {

// Covers 0x00-0x1F, 0x7F and 0x80-0x9F. It needs a decoded code point: raw UTF-8 continuation
// bytes fall in the last range too and would be taken for controls.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string trimmed(std::string_view text) { return std::string(unicode::trim(text)); }

std::string address_message() {
    return tr(std::string("Indirizzo email non valido: scrivilo per intero, ad esempio ") + kExampleAddress + ".");
}

using Field = NewAccountField;

std::unexpected<NewAccountFailure> failure(std::string message, bool server, std::vector<Field> about) {
    return std::unexpected(NewAccountFailure{std::move(message), server, std::move(about)});
}

bool address_syntax_ok(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = address.substr(at + 1);
    return domain.find('@') == std::string_view::npos && domain.find('.') != std::string_view::npos &&
           !domain.starts_with('.') && !address.ends_with('.') && domain.find("..") == std::string_view::npos &&
           !address_has_forbidden_char(address);
}

constexpr const char* kImapPortMessage = "Porta IMAP non valida.";
constexpr const char* kSmtpPortMessage = "Porta SMTP non valida: usa 465 (SSL) o 587 (STARTTLS).";

}  // namespace

// Accepts surrounding white space and one leading plus, so " +993 " gives 993. Zero is returned as
// a valid number; check_new_account refuses it later.
std::optional<std::uint16_t> parse_port(std::string_view text) {
    std::string_view digits = unicode::trim(text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Testing after each digit keeps value at 655359 or less before the test, so a long run of
        // digits cannot overflow 32 bits.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// Walks the text by code point, not by byte, so that white space and controls outside ASCII are
// found too. Empty text holds nothing forbidden.
bool address_has_forbidden_char(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        at += c.size;
        if (unicode::is_white_space(c.value) || is_control(c.value)) return true;
        // The ASCII test must come before the cast: U+013C cut down to one byte would be 0x3C and
        // pass for '<'.
        if (c.value < 0x80 && std::string_view("<>()[],;:\"\\").find(static_cast<char>(c.value)) != std::string_view::npos)
            return true;
    }
    return false;
}

// Only the success of the build counts. This lets the message builder itself judge whether the
// address and sender name can be used in a mail.
bool test_message_builds(const Account& account) {
    OutgoingMail mail;
    mail.account_id = account.id;
    mail.to.push_back(make_mail_address(std::nullopt, account.email));
    mail.subject = "Quillery";
    return build_message(account, mail).has_value();
}

// Tests presence only; the ports and the exact syntax are left to check_new_account. The password
// is not trimmed, so one made of spaces counts as filled in.
bool add_form_complete(const AccountForm& form) {
    return form.email_input->text().find('@') != std::string::npos && !form.password_input->text().empty() &&
           !unicode::trim(form.imap_host_input->text()).empty() && !unicode::trim(form.smtp_host_input->text()).empty();
}

std::expected<Account, NewAccountFailure> check_new_account(const NewAccountTexts& texts, MailProvider provider,
                                                            const std::string& color,
                                                            const std::vector<Account>& accounts) {
    // The account needs numeric ports, so text that is no number is reported before a bad address.
    // The rules on which ports are allowed wait until the address has passed.
    const std::optional<std::uint16_t> imap_port = parse_port(texts.imap_port);
    if (!imap_port) return failure(tr(kImapPortMessage), true, {Field::imap_port});
    const std::optional<std::uint16_t> smtp_port = parse_port(texts.smtp_port);
    if (!smtp_port) return failure(tr(kSmtpPortMessage), true, {Field::smtp_port});

    const std::string address = unicode::to_lower(unicode::trim(texts.email));
    auto or_address = [&](std::string_view text) {
        std::string value = trimmed(text);
        return value.empty() ? address : value;
    };
    Account account;
    account.id = new_uuid_upper();
    account.displayName = or_address(texts.display_name);
    account.email = address;
    account.senderName = or_address(texts.sender_name);
    account.provider = provider;
    account.imapHost = trimmed(texts.imap_host);
    account.imapPort = *imap_port;
    account.smtpHost = trimmed(texts.smtp_host);
    account.smtpPort = *smtp_port;
    account.username = or_address(texts.username);
    account.colorHex = color;
    // A blank text leaves iconDomain as a new Account has it, instead of storing an empty string.
    if (std::string site = trimmed(texts.icon_domain); !site.empty()) account.iconDomain = std::move(site);

    if (!address_syntax_ok(address)) return failure(address_message(), false, {Field::email});
    // The typed address is already lower-case; ignoring ASCII case also finds a stored address
    // that has capitals.
    for (const Account& existing : accounts)
        if (ascii::iequals(existing.email, address))
            return failure(tr("Questa casella è già collegata."), false, {Field::email});
    if (*imap_port == 0) return failure(tr(kImapPortMessage), true, {Field::imap_port});
    if (*smtp_port != 465 && *smtp_port != 587) return failure(tr(kSmtpPortMessage), true, {Field::smtp_port});
    // Host and port are judged together, so the failure names both fields and editing either makes
    // the message stale.
    if (!validate_server(account.imapHost, account.imapPort))
        return failure(tr(std::string("Server IMAP non valido: scrivi solo il nome, ad esempio ") + kExampleImapHost + "."),
                       true, {Field::imap_host, Field::imap_port});
    if (!validate_server(account.smtpHost, account.smtpPort))
        return failure(tr(std::string("Server SMTP non valido: scrivi solo il nome, ad esempio ") + kExampleSmtpHost + "."),
                       true, {Field::smtp_host, Field::smtp_port});
    // A failed build does not say which text caused it. Building again without the sender name
    // tells them apart: if that works, the name is to blame, otherwise the address.
    if (!test_message_builds(account)) {
        Account nameless = account;
        nameless.senderName.clear();
        if (test_message_builds(nameless))
            return failure(tr("Il nome mittente contiene caratteri non validi."), false, {Field::sender_name});
        return failure(address_message(), false, {Field::email});
    }
    return account;
}

// The name is searched both as written in the table and translated, so either spelling finds the
// provider. Description and group are searched only as translated.
bool provider_matches_search(std::string_view query, MailProvider provider) {
    if (query.empty()) return true;
    const std::string name(provider_display_name(provider));
    for (const std::string& text : {name, tr(name), tr(provider_description(provider)), tr(provider_group(provider)),
                                    std::string(provider_domain(provider))})
        if (unicode::to_lower(text).find(query) != std::string::npos) return true;
    return false;
}

std::vector<MailProvider> filtered_providers(const AccountForm& form) {
    const std::string query = unicode::to_lower(unicode::trim(form.provider_search_input->text()));
    std::vector<MailProvider> found;
    for (MailProvider provider : provider_list_order)
        if (provider_matches_search(query, provider)) found.push_back(provider);
    // "imap" names one provider and is in the description of many: the one it names comes first.
    std::stable_partition(found.begin(), found.end(), [&](MailProvider provider) {
        // An empty query is found in every name, so the whole list then keeps its order.
        const std::string name(provider_display_name(provider));
        return unicode::to_lower(name).find(query) != std::string::npos ||
               unicode::to_lower(tr(name)).find(query) != std::string::npos;
    });
    return found;
}

// Returns false and changes nothing unless the add-account sheet is open with no provider chosen
// yet. Selecting the whole text lets the next typed character replace the old query.
bool focus_provider_search(AccountForm& form, Shell& shell, qui::Window& window) {
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    if (!sheet || sheet->kind != SheetKind::Kind::AddAccount || form.chosen_provider) return false;
    const TextInputHandle& input = form.provider_search_input;
    window.focus(input->focus_handle);
    input->select_range(0, input->text().size());
    shell.redraw();
    return true;
}

}  // namespace quillery
