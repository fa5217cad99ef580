/*
 * Finds the mail database from the environment: a full file path wins, then a data directory, then
 * the user's default data folder. Nothing here checks that the file exists.
 */
#include "lib/db_path.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace quillery::mcp {
namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the next choice is tried.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

Result<std::filesystem::path> default_db_path() {
    if (auto path = environment("QUILLERY_DB_PATH")) return std::filesystem::path(*path);
    if (auto path = environment("OSTREL_DB_PATH")) return std::filesystem::path(*path);
    if (auto dir = environment("QUILLERY_DATA_DIR")) return std::filesystem::path(*dir) / "mail.sqlite";
    auto base = local_app_data_dir();
    if (!base) return fail("Cannot determine the application's data directory");
    return *base / "Quillery-Desk" / "mail.sqlite";
}

#ifndef _WIN32
Result<std::filesystem::path> local_app_data_dir() {
    if (auto data = environment("XDG_DATA_HOME")) return std::filesystem::path(*data);
    // With HOME=/home/u and no other variable set, the database path becomes
    // /home/u/.local/share/Quillery-Desk/mail.sqlite.
    if (auto home = environment("HOME")) return std::filesystem::path(*home) / ".local" / "share";
    return fail("Cannot determine the application's data directory");
}
#endif

}  // namespace quillery::mcp
