// What the add-account sheet shows of each mail provider: description,
// group, badge and password hint, and the domain its search also matches.
#pragma once

#include "models/provider.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

enum class BadgeKind : std::uint8_t { Monogram, Logo, IconTile };

struct ProviderBadge {
    BadgeKind kind = BadgeKind::Monogram;
    std::string_view asset;          // logo or icon name
    std::optional<std::uint32_t> rgb;  // logo colour; none: the theme's text colour
};

// Italian source texts, translated where they are shown or searched.
std::string provider_description(MailProvider provider);
std::string_view provider_group(MailProvider provider);
ProviderBadge provider_badge(MailProvider provider);
// None for the custom provider.
std::optional<std::string> provider_password_hint(MailProvider provider);
// The provider's own main mail or web domain; empty for custom.
std::string_view provider_domain(MailProvider provider);

}  // namespace quillery
