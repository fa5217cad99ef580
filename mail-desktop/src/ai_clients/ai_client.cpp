/*
 * Derives the paths that the registration code works on from environment variables and the
 * location of the running executable: each client's configuration file and the server program
 * beside this one. Nothing here creates or opens a file. A folder or location that cannot be
 * determined comes back as an empty optional, which callers have to handle. A returned path is no
 * proof that something exists there; for the server program, server_program_present is the
 * separate test.
 */
#include "ai_clients/ai_client.h"

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quillery {

namespace {

// A variable that is set but empty counts as unset.
std::optional<std::filesystem::path> env_folder(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

#ifdef _WIN32
constexpr const char* kServerFileName = "quillery-mcp.exe";
#else
constexpr const char* kServerFileName = "quillery-mcp";
#endif

std::optional<std::filesystem::path> running_program_path() {
#ifdef _WIN32
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdWString());
#else
    std::error_code ec;
    // The link names the running executable itself, whatever name or working directory it was
    // started with.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path;
#endif
}

}  // namespace

std::string_view ai_client_name(AiClient client) { return client == AiClient::Claude ? "Claude" : "ChatGPT"; }

std::string_view ai_client_key(AiClient client) { return client == AiClient::Claude ? "claude" : "chatgpt"; }

std::optional<std::filesystem::path> client_config_path(AiClient client) {
#ifdef _WIN32
    if (client == AiClient::Claude) {
        auto appdata = env_folder("APPDATA");
        if (!appdata) return std::nullopt;
        return *appdata / "Claude/claude_desktop_config.json";
    }
    if (auto codex = env_folder("CODEX_HOME")) return *codex / "config.toml";
    if (auto profile = env_folder("USERPROFILE")) return *profile / ".codex" / "config.toml";
    return std::nullopt;
#else
    if (client == AiClient::Claude) {
        if (auto config = env_folder("XDG_CONFIG_HOME")) return *config / "Claude" / "claude_desktop_config.json";
        if (auto home = env_folder("HOME")) return *home / ".config" / "Claude" / "claude_desktop_config.json";
        return std::nullopt;
    }
    // An explicit folder holds config.toml directly, the home fallback adds .codex: CODEX_HOME=/a
    // gives /a/config.toml, only HOME=/h gives /h/.codex/config.toml.
    if (auto codex = env_folder("CODEX_HOME")) return *codex / "config.toml";
    if (auto home = env_folder("HOME")) return *home / ".codex" / "config.toml";
    return std::nullopt;
#endif
}

std::optional<std::filesystem::path> mcp_server_exe_path() {
    std::optional<std::filesystem::path> program = running_program_path();
    // The result ends up in a client's configuration, where a relative path would depend on the
    // client's working directory.
    if (!program || !program->is_absolute()) return std::nullopt;
    std::error_code ec;
    // Links are resolved so that the server is looked for beside the real binary, not beside a
    // link to it. If that fails, the unresolved path serves as the base.
    std::filesystem::path resolved = std::filesystem::canonical(*program, ec);
    const std::filesystem::path& base = ec ? *program : resolved;
    if (!base.has_parent_path()) return std::nullopt;
    return base.parent_path() / kServerFileName;
}

bool server_program_present(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error_code overload a path that cannot be queried yields false instead of an
    // exception.
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace quillery
