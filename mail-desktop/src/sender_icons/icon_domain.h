// The names sender icons are kept under: a mail domain reduced to a plain DNS
// host name, checked before it is used as a file name or a web address.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery::sender_icons {

// The web host that Gmail addresses take their icon from (the icon domain of
// a Gmail account).
inline constexpr std::string_view kGmailIconDomain = "mail.google.com";

// Trimmed, without trailing dots, lower-cased; none when not a valid domain.
std::optional<std::string> normalize_icon_domain(std::string_view text);

// At most 253 bytes, at least one dot, not under a reserved name, every label
// 1..63 ASCII letters, digits or hyphens, not starting or ending with "-".
bool is_valid_icon_domain(std::string_view domain);

// The parent domains, longest first: the text after each dot while it still
// holds a dot ("a.b.example.com" gives "b.example.com", "example.com").
std::vector<std::string> parent_icon_domains(std::string_view domain);

// The icon file of a domain in the cache folder: characters other than ASCII
// letters, digits, "-" and "." become "_", then ".png".
std::filesystem::path icon_file_path(const std::filesystem::path& folder, std::string_view domain);

}  // namespace quillery::sender_icons
