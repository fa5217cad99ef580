// The addresses a fetch named by outside mail may connect to. The host name
// is resolved once, before any connection, and every address it gives is
// judged: one that is not allowed refuses the whole host, so a name that
// mixes a public and a private address is never reached at all. The client
// is then pinned to exactly those addresses, so it cannot resolve the name
// a second time to something else.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#endif

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

using ResolvedAddresses = std::vector<sockaddr_storage>;
// The addresses of a name and port, or none when it does not resolve within
// the time given.
using NameResolver =
    std::function<ResolvedAddresses(const std::string& host, const std::string& port, std::chrono::milliseconds limit)>;

inline constexpr std::size_t kMaxResolvedAddresses = 16;

// The system's resolver, at most 16 addresses; a lookup that outlasts the
// limit is left to finish on its own and gives none.
ResolvedAddresses system_resolve(const std::string& host, const std::string& port, std::chrono::milliseconds limit);

// Where a connection to host:port really goes under the client's
// "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" re-routing list (first match;
// an empty field matches anything or keeps the original).
struct ConnectTarget {
    std::string host;
    std::string port;
};
ConnectTarget connect_target(const std::vector<std::string>& connect_to, std::string_view host, std::string_view port);

// The client's pinned-address entry "HOST:PORT:ADDRESS,…" for the target when
// it resolved to at least one address and every one is allowed; none
// otherwise.
std::optional<std::string> checked_resolve_entry(const ConnectTarget& target, ResolvedAddresses addresses,
                                                 const std::function<bool(const sockaddr&)>& allowed);

}  // namespace quillery
