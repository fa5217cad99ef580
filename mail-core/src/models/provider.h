// The mail providers an account can be set up from, their server presets,
// and which web site's icon stands for a sender.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

enum class MailProvider {
    aruba,
    arubaPEC,
    gmail,
    hostinger,
    custom,
    icloud,
    yahoo,
    aol,
    fastmail,
    gmx,
    webde,
    orange,
    libero,
    virgilio,
    tiscali,
    ovh,
};

std::string_view to_string(MailProvider provider);
std::optional<MailProvider> parse_mail_provider(std::string_view name);

// The name shown to the user ("Aruba PEC", "Altro IMAP"), never translated.
std::string provider_display_name(MailProvider provider);

struct ProviderPreset {
    std::string imapHost;
    std::string smtpHost;
    std::uint16_t imapPort = 993;
    std::uint16_t smtpPort = 465;

    bool operator==(const ProviderPreset&) const = default;
};

// None for `custom`.
std::optional<ProviderPreset> provider_preset(MailProvider provider);

// The last non-empty piece of the address cut at every "@": the text after
// the last "@", or the piece before a trailing "@", or an address without
// "@" whole; empty when there is none.
std::string_view mail_domain_of(std::string_view address);

// The domain after the last "@" (the last non-empty piece), unless it has no
// dot or is a public mail service's domain, whose icon would not show the
// sender.
std::optional<std::string> icon_domain_for_address(std::string_view address);

// A site as the user typed it ("  HTTPS://www.Example.com/path?q") reduced
// to its lower-case host ("example.com"); may be empty.
std::string normalize_icon_domain(std::string_view text);

}  // namespace quillery
