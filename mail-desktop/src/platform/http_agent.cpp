#include "platform/http_agent.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/public_address.h"

namespace quillery {
namespace {

constexpr long kMaxRedirects = 5;

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_public_socket_address(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, &address, sizeof v4);
        Ipv4Address bytes{};
        std::memcpy(bytes.data(), &v4.sin_addr, bytes.size());
        return is_public_address(bytes);
    }
    if (address.sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &address, sizeof v6);
        Ipv6Address bytes{};
        std::memcpy(bytes.data(), &v6.sin6_addr, bytes.size());
        return is_public_address(bytes);
    }
    return false;
}

struct UrlHandle {
    CURLU* url = curl_url();
    ~UrlHandle() { curl_url_cleanup(url); }

    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
        char* value = nullptr;
        if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
        std::string text(value);
        curl_free(value);
        return text;
    }
};

// The scheme of a URL that curl parses, lower-cased.
std::optional<std::string> scheme_of(std::string_view url) {
    UrlHandle handle;
    if (curl_url_set(handle.url, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
    return handle.part(CURLUPART_SCHEME);
}

// The state of one transfer, seen by curl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    std::size_t limit = 0;
    // Bodies of answers outside 200..299 are refused unread.
    bool success_only = true;
    std::string body;
    bool refused_status = false;
    bool over_limit = false;
    // The URL of the last request made, after the redirects followed.
    std::string final_url;
};

bool is_redirect_status(long status) { return status >= 300 && status <= 399 && status != 304; }

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    // The body of a redirect is not kept; the next hop brings the answer.
    if (is_redirect_status(status)) return size * count;
    if (transfer.success_only && (status < 200 || status > 299)) {
        transfer.refused_status = true;
        return 0;
    }
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > transfer.limit) {
        transfer.over_limit = true;
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// Called before every connection, also after each redirect: the address
// actually about to be connected is the one judged.
curl_socket_t open_checked_socket(void* user, curlsocktype, curl_sockaddr* address) {
    const auto& policy = *static_cast<const NetworkPolicy*>(user);
    if (!policy.address_allowed || !policy.address_allowed(address->addr)) return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype, address->protocol);
}

// What every request of one agent shares.
struct AgentSettings {
    const std::string& user_agent;
    bool https_only;
    const NetworkPolicy& policy;
};

// The client's pinned-address entry for the URL's host when every address it
// resolves to is allowed; none refuses the hop before any connection.
std::optional<std::string> checked_hop(const AgentSettings& agent, std::string_view url,
                                       std::chrono::milliseconds time_left) {
    const auto scheme = scheme_of(url);
    if (!scheme || (*scheme != "https" && (agent.https_only || *scheme != "http"))) return std::nullopt;
    const auto host = plain_web_host(url);
    if (!host) return std::nullopt;
    const ConnectTarget target = connect_target(agent.policy.connect_to, *host, *scheme == "https" ? "443" : "80");
    std::string name = target.host;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (!agent.policy.resolve) return std::nullopt;
    return checked_resolve_entry(target, agent.policy.resolve(name, target.port, time_left),
                                 agent.policy.address_allowed);
}

// Runs one request of a GET on the handle, without following a redirect.
CURLcode perform_hop(CURL* curl, const AgentSettings& agent, const std::string& url, const std::string& pinned,
                     std::chrono::milliseconds time_left, std::string_view accept, Transfer& transfer) {
    curl_easy_reset(curl);
    transfer.curl = curl;
    const char* protocols = agent.https_only ? "https" : "http,https";
    curl_slist* headers = nullptr;
    if (!accept.empty()) headers = curl_slist_append(headers, ("Accept: " + std::string(accept)).c_str());
    curl_slist* connect_to = nullptr;
    for (const std::string& entry : agent.policy.connect_to) connect_to = curl_slist_append(connect_to, entry.c_str());
    curl_slist* resolve = curl_slist_append(nullptr, pinned.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never a proxy named by the environment
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, time_left.count())));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_checked_socket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, const_cast<NetworkPolicy*>(&agent.policy));
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (agent.policy.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, agent.policy.ca_file->c_str());
    if (connect_to) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, nullptr);
    curl_easy_setopt(curl, CURLOPT_RESOLVE, nullptr);
    curl_slist_free_all(headers);
    curl_slist_free_all(connect_to);
    curl_slist_free_all(resolve);
    return code;
}

std::chrono::milliseconds time_until(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
}

// Runs a GET on the handle within the time limit, following at most 5
// redirects itself so that every hop's host is checked before it is
// reached; the transfer collects what the callbacks see and where the
// answer finally came from.
bool perform_get(CURL* curl, const AgentSettings& agent, std::string_view url, std::chrono::milliseconds time_limit,
                 std::string_view accept, Transfer& transfer) {
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    std::string hop(url);
    for (long redirects = 0;; ++redirects) {
        const auto left = time_until(deadline);
        if (left <= std::chrono::milliseconds::zero()) return false;
        const auto pinned = checked_hop(agent, hop, left);
        if (!pinned) return false;
        transfer.body.clear();
        transfer.final_url = hop;
        if (perform_hop(curl, agent, hop, *pinned, time_until(deadline), accept, transfer) != CURLE_OK) return false;
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        if (effective) transfer.final_url = effective;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (!is_redirect_status(status) || location == nullptr) return true;
        if (redirects == kMaxRedirects) return false;
        hop = location;
    }
}

}  // namespace

NetworkPolicy public_network_policy() {
    return NetworkPolicy{.address_allowed = is_public_socket_address,
                         .ca_file = std::nullopt,
                         .connect_to = {},
                         .resolve = system_resolve};
}

std::optional<std::string> plain_web_host(std::string_view url) {
    UrlHandle handle;
    if (curl_url_set(handle.url, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
    const auto scheme = handle.part(CURLUPART_SCHEME);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
    if (const auto port = handle.part(CURLUPART_PORT)) {
        if (*port != (*scheme == "https" ? "443" : "80")) return std::nullopt;
    }
    if (handle.part(CURLUPART_USER) || handle.part(CURLUPART_PASSWORD)) return std::nullopt;
    auto host = handle.part(CURLUPART_HOST);
    if (!host || host->empty()) return std::nullopt;
    return host;
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view reference) {
    UrlHandle handle;
    if (curl_url_set(handle.url, CURLUPART_URL, std::string(base).c_str(), 0) != CURLUE_OK) return std::nullopt;
    if (curl_url_set(handle.url, CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return handle.part(CURLUPART_URL);
}

struct HttpAgent::Handle {
    CURL* curl = nullptr;
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

HttpAgent::HttpAgent(std::chrono::milliseconds timeout, std::string user_agent, bool https_only,
                     NetworkPolicy policy)
    : handle_(std::make_unique<Handle>()),
      timeout_(timeout),
      user_agent_(std::move(user_agent)),
      https_only_(https_only),
      policy_(std::move(policy)) {
    init_curl_once();
    handle_->curl = curl_easy_init();
}

HttpAgent::~HttpAgent() = default;

std::optional<FetchedBody> HttpAgent::fetch_capped(std::string_view url, std::size_t limit,
                                                   const FetchBudget& budget) {
    if (!handle_->curl) return std::nullopt;
    const auto host = plain_web_host(url);
    if (!host || !url.starts_with("https:")) return std::nullopt;
    const auto left = budget.remaining();
    if (!left) return std::nullopt;

    Transfer transfer{.curl = nullptr, .limit = limit, .success_only = true, .body = {}, .final_url = {}};
    const bool done = perform_get(handle_->curl, {user_agent_, https_only_, policy_}, url, std::min(*left, timeout_), {}, transfer);
    long status = 0;
    curl_easy_getinfo(handle_->curl, CURLINFO_RESPONSE_CODE, &status);

    if (!done || status < 200 || status > 299) return std::nullopt;
    if (!budget.remaining()) return std::nullopt;
    return FetchedBody{std::move(transfer.final_url), std::move(transfer.body)};
}

std::optional<HttpAnswer> HttpAgent::get(std::string_view url, std::size_t limit, std::string_view accept) {
    if (!handle_->curl) return std::nullopt;
    Transfer transfer{.curl = nullptr, .limit = limit, .success_only = false, .body = {}, .final_url = {}};
    if (!perform_get(handle_->curl, {user_agent_, https_only_, policy_}, url, timeout_, accept, transfer))
        return std::nullopt;
    HttpAnswer answer;
    curl_easy_getinfo(handle_->curl, CURLINFO_RESPONSE_CODE, &answer.status);
    char* content_type = nullptr;
    curl_easy_getinfo(handle_->curl, CURLINFO_CONTENT_TYPE, &content_type);
    if (content_type) answer.content_type = std::string(content_type);
    answer.body = std::move(transfer.body);
    return answer;
}

}  // namespace quillery
