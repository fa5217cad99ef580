/*
 * Holds the fixed knowledge about mail providers, namely display names and server presets, and
 * works out which domain an icon should be looked up for. `icon_domain_for_address` takes the
 * domain from `mail_domain_of` and gives none for shared mail services, while
 * `normalize_icon_domain` reduces a typed address or URL to a bare host name. The functions keep
 * no state between calls.
 */
#include "models/provider.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"
#include "models/record_forms.h"

namespace quillery {

QUILLERY_DEFINE_ENUM_NAMES(MailProvider, parse_mail_provider)

std::string provider_display_name(MailProvider provider) {
    switch (provider) {
        case MailProvider::aruba: return "Aruba";
        case MailProvider::arubaPEC: return "Aruba PEC";
        case MailProvider::gmail: return "Gmail";
        case MailProvider::hostinger: return "Hostinger";
        case MailProvider::custom: return "Altro IMAP";
        case MailProvider::icloud: return "iCloud Mail";
        case MailProvider::yahoo: return "Yahoo Mail";
        case MailProvider::aol: return "AOL Mail";
        case MailProvider::fastmail: return "Fastmail";
        case MailProvider::gmx: return "GMX";
        case MailProvider::webde: return "WEB.DE";
        case MailProvider::orange: return "Orange";
        case MailProvider::libero: return "Libero Mail";
        case MailProvider::virgilio: return "Virgilio Mail";
        case MailProvider::tiscali: return "Tiscali Mail";
        case MailProvider::ovh: return "OVHcloud";
    }
    // Reached only by a value that has no case above; it gets the same name as `custom`.
    return "Altro IMAP";
}

std::optional<ProviderPreset> provider_preset(MailProvider provider) {
    // Presets share IMAP port 993 and use SMTP port 465 unless a case passes another, as those
    // with 587 do. The braces fill `ProviderPreset` by position, so the order of its members
    // matters here.
    auto preset = [](std::string_view imap, std::string_view smtp, std::uint16_t smtp_port = 465) {
        return ProviderPreset{std::string(imap), std::string(smtp), 993, smtp_port};
    };
    switch (provider) {
        case MailProvider::aruba: return preset("imaps.aruba.it", "smtps.aruba.it");
        case MailProvider::arubaPEC: return preset("imaps.pec.aruba.it", "smtps.pec.aruba.it");
        case MailProvider::gmail: return preset("imap.gmail.com", "smtp.gmail.com");
        case MailProvider::hostinger: return preset("imap.hostinger.com", "smtp.hostinger.com");
        // A custom account has no servers known in advance, so the caller has to handle an empty
        // result.
        case MailProvider::custom: return std::nullopt;
        case MailProvider::icloud: return preset("imap.mail.me.com", "smtp.mail.me.com", 587);
        case MailProvider::yahoo: return preset("imap.mail.yahoo.com", "smtp.mail.yahoo.com");
        case MailProvider::aol: return preset("imap.aol.com", "smtp.aol.com");
        case MailProvider::fastmail: return preset("imap.fastmail.com", "smtp.fastmail.com");
        case MailProvider::gmx: return preset("imap.gmx.com", "mail.gmx.com");
        case MailProvider::webde: return preset("imap.web.de", "smtp.web.de", 587);
        case MailProvider::orange: return preset("imap.orange.fr", "smtp.orange.fr");
        case MailProvider::libero: return preset("imapmail.libero.it", "smtp.libero.it");
        case MailProvider::virgilio: return preset("in.virgilio.it", "out.virgilio.it");
        case MailProvider::tiscali: return preset("imap.tiscali.it", "smtp.tiscali.it");
        case MailProvider::ovh: return preset("ssl0.ovh.net", "ssl0.ovh.net");
    }
    return std::nullopt;
}

namespace {

// Free-mail and certified-mail (PEC) services: their icon shows the service,
// not the sender.
constexpr std::array<std::string_view, 33> public_mail_domains{
    "gmail.com",    "googlemail.com", "outlook.com", "outlook.it",  "hotmail.com",    "hotmail.it",
    "live.com",     "live.it",        "msn.com",     "yahoo.com",   "yahoo.it",       "ymail.com",
    "icloud.com",   "me.com",         "mac.com",     "aol.com",     "gmx.com",        "gmx.net",
    "web.de",       "mail.com",       "protonmail.com", "proton.me", "libero.it",     "virgilio.it",
    "tiscali.it",   "alice.it",       "tim.it",      "tin.it",      "email.it",       "pec.it",
    "legalmail.it", "arubapec.it",    "postecert.it"};

}  // namespace

// Returns the part after the last "@" that has text behind it, or the whole input if there is no
// "@". The result is a view into `address` and must not outlive it.
std::string_view mail_domain_of(std::string_view address) {
    std::string_view rest = address;
    for (;;) {
        const std::size_t at = rest.rfind('@');
        const std::string_view piece = at == std::string_view::npos ? rest : rest.substr(at + 1);
        if (!piece.empty() || at == std::string_view::npos) return piece;
        rest = rest.substr(0, at);
    }
}

std::optional<std::string> icon_domain_for_address(std::string_view address) {
    const std::string_view domain = mail_domain_of(address);
    if (domain.empty()) return std::nullopt;
    // A name without a dot, such as "localhost", is no public domain to find an icon for.
    if (domain.find('.') == std::string_view::npos) return std::nullopt;
    // The match is exact and the list is in lower case, so the address should arrive lower-cased.
    if (std::ranges::find(public_mail_domains, domain) != public_mail_domains.end()) return std::nullopt;
    return std::string(domain);
}

std::string normalize_icon_domain(std::string_view text) {
    std::string lowered = unicode::to_lower(unicode::trim(text));
    std::string_view rest = lowered;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    if (const std::size_t at = rest.find('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find_first_of(":/?"));
    if (rest.starts_with("www.")) rest.remove_prefix(4);
    // `rest` views the local `lowered`, so the result must be copied out.
    return std::string(rest);
}

}  // namespace quillery
