/*
 * Maps an account to and from JSON through a table of member and key pairs, and works out two
 * values that have a fallback. The signature comes from the structured setting or else from the
 * older text; the icon domain comes from the typed value or else from the mail address. Neither
 * fallback is written back to the account.
 */
#include "models/account.h"

#include "core/unicode.h"
#include "models/record_forms.h"

namespace quillery {

namespace json_form {

std::span<const Field<Account>> RecordForm<Account>::fields() {
    // The table is static because the returned span only points at it. The keys are the stored
    // names, so renaming one changes what existing JSON is read as. The entries marked optional
    // are the std::optional members.
    static constexpr std::array<Field<Account>, 17> table{
        field<&Account::id>("id"),
        field<&Account::displayName>("displayName"),
        field<&Account::email>("email"),
        field<&Account::senderName>("senderName"),
        field<&Account::provider>("provider"),
        field<&Account::imapHost>("imapHost"),
        field<&Account::imapPort>("imapPort"),
        field<&Account::smtpHost>("smtpHost"),
        field<&Account::smtpPort>("smtpPort"),
        field<&Account::username>("username"),
        field<&Account::colorHex>("colorHex"),
        field<&Account::signature>("signature"),
        field<&Account::sortOrder>("sortOrder"),
        field<&Account::lastSyncAt>("lastSyncAt", Presence::optional),
        field<&Account::lastError>("lastError", Presence::optional),
        field<&Account::iconDomain>("iconDomain", Presence::optional),
        field<&Account::signatureConfig>("signatureConfig", Presence::optional),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(Account)

AccountSignature account_signature(const Account& account) {
    // A set configuration wins outright, even when the older text is not empty; the two are never
    // merged.
    if (account.signatureConfig) return *account.signatureConfig;
    AccountSignature signature;
    // Empty older text gives kind `none`, yet the fields and the reply flag are still filled in,
    // so the result is complete in either case.
    signature.kind = account.signature.empty() ? SignatureKind::none : SignatureKind::text;
    signature.text = account.signature;
    signature.fields = default_signature_fields();
    signature.includeInReplies = true;
    return signature;
}

namespace {

constexpr std::string_view gmail_web_host = "mail.google.com";

// The comparison is exact, so the domain must already be in lower case; subdomains do not match.
bool is_gmail_domain(std::string_view domain) { return domain == "gmail.com" || domain == "googlemail.com"; }

}  // namespace

std::string account_icon_domain(const Account& account) {
    // A typed domain is normalized but skips the Gmail mapping below. A blank one is treated like
    // a missing one.
    if (account.iconDomain && !unicode::is_blank(*account.iconDomain)) return normalize_icon_domain(*account.iconDomain);
    // The lower-cased address is kept in a named variable because `domain` is a view that may
    // point into it. A domain typed as "GoogleMail.com" thus ends up as the web host.
    const std::string email = unicode::to_lower(account.email);
    const std::string_view domain = mail_domain_of(email);
    if (is_gmail_domain(domain)) return std::string(gmail_web_host);
    return std::string(domain);
}

}  // namespace quillery
