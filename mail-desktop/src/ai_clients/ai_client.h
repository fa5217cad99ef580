// The two outside AI clients that can start quillery-mcp, where their
// configuration files lie and where this installation's server program is.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillery {

// The order of every loop over clients.
enum class AiClient : std::size_t { Claude = 0, ChatGPT = 1 };
inline constexpr std::array<AiClient, 2> kAiClients{AiClient::Claude, AiClient::ChatGPT};

// "Claude" or "ChatGPT", as shown to the user and written in error lines.
std::string_view ai_client_name(AiClient client);
// "claude" or "chatgpt", the suffix of the client's element ids.
std::string_view ai_client_key(AiClient client);

// The client's configuration file; none when the environment names no folder for it.
std::optional<std::filesystem::path> client_config_path(AiClient client);

// quillery-mcp next to the running desktop program, whether it exists or not;
// none when the program's own location cannot be found.
std::optional<std::filesystem::path> mcp_server_exe_path();

// The server program exists as a file (links followed; a folder does not count).
bool server_program_present(const std::filesystem::path& path);

}  // namespace quillery
