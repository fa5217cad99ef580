// What the Support page tells about this installation: the diagnostics text
// (untranslated, with the user's names and addresses masked, never a
// password or mail text), the archive size, the running system, and the
// support request's mailto: form.
#pragma once

#include "models/account.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillery {

class Shell;

inline constexpr std::string_view kSupportAddress = "supporto@quillery.app";

std::string diagnostics_text(const Shell& shell);

// Every occurrence of the account's address, user name, display name and
// sender name (each only when longer than 2 bytes once trimmed) becomes "[casella]".
std::string mask_with_account(std::string text, const Account& account);

// The bytes of the database file and its "-wal" and "-shm" companions; a
// missing file counts nothing.
std::uint64_t archive_size(const std::filesystem::path& database);
// "512 byte", "1,5 MB" (steps of 1000; a decimal point only for en, ja, zh-Hans).
std::string archive_size_text(std::uint64_t bytes, std::string_view language);

// The running system's name ("Debian GNU/Linux 12 (bookworm)"), empty when unknown.
std::string operating_system_description();
// The platform's own name for the system line ("Linux", "Windows").
std::string_view platform_name();

// UTF-8 bytes kept when ASCII letters, digits or "-._~", else "%XX".
std::string percent_encode(std::string_view text);

// The web site address without its scheme and trailing slashes.
std::string site_display_text(std::string_view url);

}  // namespace quillery
