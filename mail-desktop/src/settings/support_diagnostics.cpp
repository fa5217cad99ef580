/*
 * Builds the plain-text report about this installation and the small formatting helpers around it.
 * The report is assembled as a list of lines from the shell's preferences, snapshot and sync
 * state, then joined with newlines; error texts pass through the masking before they become lines.
 * The system name falls back step by step, from the os-release files to uname to the fixed
 * platform name. Nothing is cached: each call reads the current state.
 */
#include "settings/support_diagnostics.h"

#include "i18n/language.h"
#include "shell/shell.h"
#include "updates/update_build_config.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <fstream>

#ifndef _WIN32
#include <sys/utsname.h>
#endif

namespace quillery {

namespace {

constexpr std::string_view kMask = "[casella]";

#if defined(__x86_64__) || defined(_M_X64)
// Chosen when compiling, so it names the architecture of the build, not that of the machine it
// runs on.
constexpr std::string_view kArchitecture = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view kArchitecture = "aarch64";
#else
constexpr std::string_view kArchitecture = "unknown";
#endif

#ifdef _WIN32
constexpr std::string_view kSystemId = "windows";
#else
constexpr std::string_view kSystemId = "linux";
#endif

std::string utc_minutes(UtcTime moment) {
    return fmt::format("{:%Y-%m-%d %H:%M} UTC", std::chrono::floor<std::chrono::minutes>(moment));
}

std::string sync_time(const std::optional<UtcTime>& moment) { return moment ? utc_minutes(*moment) : "mai"; }

// The search resumes behind the inserted mask; otherwise a pattern such as "casella" would be
// found inside "[casella]" again and the loop would not end. The pattern must not be empty, which
// maskable ensures for the caller.
void replace_all(std::string& text, std::string_view pattern) {
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + kMask.size()))
        text.replace(at, pattern.size(), kMask);
}

// Counts bytes between the first and last non-blank: "  ab " has them at 2 and 3, so 2 bytes, and
// is refused; "abc" passes. Very short values would otherwise blank out pieces of ordinary words.
bool maskable(std::string_view value) {
    const auto first = value.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return false;
    const auto last = value.find_last_not_of(" \t\r\n\f\v");
    return last - first + 1 > 2;
}

std::size_t folder_count(const Shell& shell, const std::string& account_id) {
    std::size_t count = 0;
    for (const Folder& folder : shell.snapshot().folders) count += folder.accountId == account_id ? 1 : 0;
    return count;
}

// Identifies the mailbox by number and provider instead of its address. The last error is free
// text that may quote the address, so it is masked with this account's values.
std::string account_line(const Shell& shell, const Account& account, std::size_t number) {
    std::string line = fmt::format("  {}. {} · IMAP porta {} · SMTP porta {} · {} cartelle · ultima sincronizzazione {}",
                                   number, provider_display_name(account.provider), account.imapPort, account.smtpPort,
                                   folder_count(shell, account.id), sync_time(account.lastSyncAt));
    if (account.lastError) line += " · errore: " + mask_with_account(*account.lastError, account);
    return line;
}

#ifndef _WIN32
// Returns the first non-empty PRETTY_NAME, trying the second path when the first cannot be read or
// has none. One pair of matching quotes is removed; escapes inside are left as they are.
std::string os_release_name() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            if (!line.starts_with("PRETTY_NAME=")) continue;
            std::string value = line.substr(12);
            // The size check keeps a lone quote character from counting as both the opening and
            // the closing one.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            if (!value.empty()) return value;
        }
    }
    return {};
}
#endif

std::string system_name() {
    std::string name = operating_system_description();
    return name.empty() ? std::string(platform_name()) : name;
}

}  // namespace

std::string mask_with_account(std::string text, const Account& account) {
    for (const std::string* value : {&account.email, &account.username, &account.displayName, &account.senderName})
        if (maskable(*value)) replace_all(text, *value);
    return text;
}

std::uint64_t archive_size(const std::filesystem::path& database) {
    std::uint64_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(database.string() + suffix, ec);
        // On failure file_size returns the largest value of its type, so the size may be added
        // only when no error was set.
        if (!ec) total += size;
    }
    return total;
}

// 1500000 bytes become 1500.0 KB, then 1.5 MB, written "1,5 MB" in Italian. GB is the last unit,
// so larger values just keep growing in it: 5000 GB stays "5000,0 GB".
std::string archive_size_text(std::uint64_t bytes, std::string_view language) {
    if (bytes < 1000) return fmt::format("{} byte", bytes);
    constexpr std::array<const char*, 3> units{"KB", "MB", "GB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < units.size()) {
        value /= 1000;
        ++unit;
    }
    std::string number = fmt::format("{:.1f}", value);
    if (language != "en" && language != "ja" && language != "zh-Hans") std::replace(number.begin(), number.end(), '.', ',');
    return number + " " + units[unit];
}

std::string operating_system_description() {
#ifdef _WIN32
    return "Windows";
#else
    if (std::string name = os_release_name(); !name.empty()) return name;
    utsname system{};
    if (uname(&system) != 0) return {};
    return std::string(system.sysname) + " " + system.release;
#endif
}

std::string_view platform_name() {
#ifdef _WIN32
    return "Windows";
#else
    return "Linux";
#endif
}

std::string percent_encode(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Unsigned, so that bytes above 127 format as two hex digits and not as a negative number:
        // "è" in UTF-8 gives "%C3%A8".
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (kept) out += c;
        else out += fmt::format("%{:02X}", byte);
    }
    return out;
}

std::string site_display_text(std::string_view url) {
    while (url.starts_with("https://")) url.remove_prefix(8);
    while (url.starts_with("http://")) url.remove_prefix(7);
    while (url.ends_with('/')) url.remove_suffix(1);
    return std::string(url);
}

std::string diagnostics_text(const Shell& shell) {
    const Preferences& p = shell.user_preferences();
    const std::vector<Account>& accounts = shell.snapshot().accounts;
    std::vector<std::string> lines{
        fmt::format("Quillery {} (edizione desktop, C++ e Qt)", program_version()),
        fmt::format("Sistema: {} ({}, {})", system_name(), kSystemId, kArchitecture),
        fmt::format("Lingua: {} (preferenza: {})", resolve_language(p.language), p.language),
        fmt::format("Modalità demo: {}", shell.demo_mode() ? "sì" : "no"),
        "Cartella dati: " + shell.data_paths().data_dir.string(),
        fmt::format("Sincronizzazione: ogni {} min, ultima {}", p.sync_minutes, sync_time(shell.last_sync_time())),
        fmt::format("Caselle: {}", accounts.size()),
    };
    for (std::size_t i = 0; i < accounts.size(); ++i) lines.push_back(account_line(shell, accounts[i], i + 1));
    if (!shell.sync_error_texts().empty()) {
        lines.emplace_back("Errori di sincronizzazione:");
        // Takes a copy because masking rewrites the text. These errors are not tied to an account
        // here, so the values of all accounts are masked in each one.
        for (std::string error : shell.sync_error_texts()) {
            for (const Account& account : accounts) error = mask_with_account(std::move(error), account);
            lines.push_back("  - " + error);
        }
    }
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace quillery
