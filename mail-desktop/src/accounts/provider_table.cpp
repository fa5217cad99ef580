/*
 * Answers questions about a mail provider from fixed switches and one array, without keeping any
 * state. The switches go by enumerator name, but the domain array goes by the enumerator's numeric
 * value, so a new or moved provider has to be matched in both. Some switches end in a default that
 * gives a shared answer, so a provider left out of them still gets a group, a badge and a hint.
 * The returned views point to literals and stay valid for the whole run.
 */
#include "accounts/provider_table.h"

#include <array>

namespace quillery {

namespace {

// The enumerator's value serves as an array index, so the values must run from zero without gaps.
std::size_t at(MailProvider provider) { return static_cast<std::size_t>(provider); }

// Ends in a space because the provider's name is appended to it. Translation then gets the joined
// sentence, not the two pieces.
constexpr const char* kOwnDomainMail = "Caselle @dominio su ";
constexpr const char* kAppPassword = "Con password per le app";
constexpr const char* kImapSwitch = "Con accesso IMAP attivo nelle impostazioni";
constexpr const char* kItalianFree = "Posta gratuita italiana (IMAP)";
constexpr const char* kSameAsWebmail = "La password della casella, la stessa della webmail.";

}  // namespace

// Returns an owned string because some descriptions are joined at run time. There is no default,
// which lets a compiler warn about an enumerator that has no case.
std::string provider_description(MailProvider provider) {
    switch (provider) {
        case MailProvider::aruba: return std::string(kOwnDomainMail) + "Aruba (IMAP)";
        case MailProvider::arubaPEC: return "Posta Elettronica Certificata";
        case MailProvider::gmail: return "Account Google con password per le app";
        case MailProvider::hostinger: return std::string(kOwnDomainMail) + "Hostinger (IMAP)";
        case MailProvider::custom: return "Qualsiasi server IMAP/SMTP";
        case MailProvider::icloud: return "Indirizzi @icloud.com, @me.com e @mac.com";
        case MailProvider::yahoo:
        case MailProvider::aol:
        case MailProvider::fastmail: return kAppPassword;
        case MailProvider::gmx:
        case MailProvider::webde: return kImapSwitch;
        case MailProvider::orange: return "Indirizzi @orange.fr e @wanadoo.fr";
        case MailProvider::libero:
        case MailProvider::virgilio:
        case MailProvider::tiscali: return kItalianFree;
        case MailProvider::ovh: return std::string(kOwnDomainMail) + "OVHcloud (MX Plan)";
    }
    // Reached only by a value that matches no case; the description is then empty.
    return {};
}

std::string_view provider_group(MailProvider provider) {
    switch (provider) {
        case MailProvider::aruba:
        case MailProvider::arubaPEC:
        case MailProvider::hostinger:
        case MailProvider::ovh: return "Domini e hosting";
        case MailProvider::custom: return "Altro";
        case MailProvider::gmx:
        case MailProvider::webde:
        case MailProvider::orange:
        case MailProvider::libero:
        case MailProvider::virgilio:
        case MailProvider::tiscali: return "Posta in Europa";
        // Takes in gmail, icloud, yahoo, aol and fastmail.
        default: return "Servizi di posta";
    }
}

ProviderBadge provider_badge(MailProvider provider) {
    switch (provider) {
        case MailProvider::gmail: return {BadgeKind::Logo, "logo.gmail", 0xEA4335};
        case MailProvider::hostinger: return {BadgeKind::Logo, "logo.hostinger", 0x673DE6};
        // The custom provider has no brand, so it gets a general icon and no colour of its own.
        case MailProvider::custom: return {BadgeKind::IconTile, "gearshape", std::nullopt};
        case MailProvider::icloud: return {BadgeKind::Logo, "logo.icloud", 0x3693F3};
        case MailProvider::yahoo: return {BadgeKind::Logo, "logo.yahoo", 0x6001D2};
        case MailProvider::aol: return {BadgeKind::Logo, "logo.aol", std::nullopt};
        case MailProvider::gmx: return {BadgeKind::Logo, "logo.gmx", 0x1C449B};
        case MailProvider::webde: return {BadgeKind::Logo, "logo.webdotde", 0xE8B800};
        case MailProvider::orange: return {BadgeKind::Logo, "logo.orange", 0xFF7900};
        case MailProvider::ovh: return {BadgeKind::Logo, "logo.ovh", 0x123F6D};
        // Aruba, arubaPEC, fastmail, libero, virgilio and tiscali end here. The asset stays empty,
        // so a caller must look at the kind before using it.
        default: return {BadgeKind::Monogram, {}, std::nullopt};
    }
}

std::optional<std::string> provider_password_hint(MailProvider provider) {
    switch (provider) {
        case MailProvider::aruba:
        case MailProvider::arubaPEC: return "La password della casella, la stessa della Webmail Aruba.";
        case MailProvider::gmail:
            return "Usa una password per le app (Account Google › Sicurezza › Verifica in due passaggi › Password per "
                   "le app) e verifica che IMAP sia attivo in Gmail.";
        case MailProvider::hostinger: return "La password della casella impostata in hPanel › Email.";
        // No hint at all, rather than an empty one: nothing is known about the password rules of
        // an arbitrary server.
        case MailProvider::custom: return std::nullopt;
        case MailProvider::icloud:
            return "Serve una password specifica per le app: account.apple.com › Accesso e sicurezza › Password "
                   "specifiche per le app.";
        case MailProvider::yahoo:
        case MailProvider::aol:
            return "Serve una password per le app, da generare nelle impostazioni di sicurezza dell'account.";
        case MailProvider::fastmail:
            return "Serve una password per le app: Impostazioni › Privacy e sicurezza › Password per le app.";
        case MailProvider::gmx:
        case MailProvider::webde:
            return "La password della casella. Attiva prima l'accesso POP3/IMAP nelle impostazioni della webmail.";
        // Applies to orange, libero, virgilio, tiscali and ovh. A new provider that needs an app
        // password must get its own case, or this text would mislead the user.
        default: return kSameAsWebmail;
    }
}

std::string_view provider_domain(MailProvider provider) {
    // Position is the only link between a domain and its provider. The empty fifth entry holds the
    // place of custom, so that icloud at index 5 still finds "icloud.com", and aruba.it stands
    // twice because two providers share it. Reordering the enum without this list gives wrong
    // domains and no compile error.
    static constexpr std::array<std::string_view, 16> domains{
        "aruba.it",  "aruba.it", "gmail.com",    "hostinger.com", "",         "icloud.com", "yahoo.com", "aol.com",
        "fastmail.com", "gmx.net", "web.de",     "orange.fr",     "libero.it", "virgilio.it", "tiscali.it", "ovhcloud.com"};
    return domains[at(provider)];
}

}  // namespace quillery
