// The HTTP client for fetches named by outside mail (sender icons, remote
// images). It never uses a proxy from the environment, follows at most 5
// redirects, optionally refuses plain HTTP on every hop, and before every
// hop resolves the host and judges each of its addresses against the
// network policy (a host with one refused address is not reached at all),
// then judges again the address it is about to connect to, so a mail cannot
// make the program reach the user's own machine or local network.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/checked_addresses.h"
#include "platform/fetch_budget.h"

namespace quillery {

// What an agent may connect to and which certificates it trusts. The program
// always uses public_network_policy(); only tests build another one (to reach
// their loopback server with their own CA), and nothing outside the code
// (no environment variable, no setting) can change it.
struct NetworkPolicy {
    std::function<bool(const sockaddr& address)> address_allowed;
    // Certificates trusted in place of the system's store.
    std::optional<std::filesystem::path> ca_file;
    // Connection re-routing in the form "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT".
    std::vector<std::string> connect_to;
    // The names' addresses; a test stands in for a name server with its own.
    NameResolver resolve = system_resolve;
};

// Connects only to addresses that pass is_public_address, trusting the
// system's certificates.
NetworkPolicy public_network_policy();

// The host of an http or https URL without user information and with no
// port other than the scheme's default written; none otherwise.
std::optional<std::string> plain_web_host(std::string_view url);

// The URL reference resolved against the base; none when either does not parse.
std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

struct FetchedBody {
    std::string final_url;
    std::string body;
};

// An answer of any status, read like any other.
struct HttpAnswer {
    long status = 0;
    // The Content-Type header of the last answer, as sent.
    std::optional<std::string> content_type;
    std::string body;
};

// One client configuration with its own connections; used by one thread.
class HttpAgent {
public:
    HttpAgent(std::chrono::milliseconds timeout, std::string user_agent, bool https_only,
              NetworkPolicy policy = public_network_policy());
    ~HttpAgent();
    HttpAgent(const HttpAgent&) = delete;
    HttpAgent& operator=(const HttpAgent&) = delete;

    // A GET of an https URL with a body of at most limit bytes, within the
    // smaller of the budget's time left and the agent's time limit. None on
    // any failure: connection, TLS, time, redirects, a status outside
    // 200..299 (its body is not read), a body over the limit.
    std::optional<FetchedBody> fetch_capped(std::string_view url, std::size_t limit, const FetchBudget& budget);

    // A GET of an http or https URL (https only when the agent says so) with
    // the given Accept header, within the agent's time limit. Error statuses
    // are answers like any other. None on a transport failure (address,
    // connection, TLS, time, redirects) or a body over the limit.
    std::optional<HttpAnswer> get(std::string_view url, std::size_t limit, std::string_view accept);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::chrono::milliseconds timeout_;
    std::string user_agent_;
    bool https_only_;
    NetworkPolicy policy_;
};

}  // namespace quillery
