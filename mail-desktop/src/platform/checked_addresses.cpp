#include "platform/checked_addresses.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#endif

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "core/ascii.h"

namespace quillery {

namespace {

struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    ResolvedAddresses found;
};

ResolvedAddresses lookup_now(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    ResolvedAddresses found;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return found;
    for (const addrinfo* entry = list; entry && found.size() < kMaxResolvedAddresses; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        found.push_back(address);
    }
    freeaddrinfo(list);
    return found;
}

// One field of a re-routing entry: a bracketed IPv6 host or text up to ':'.
std::string_view take_field(std::string_view& rest) {
    std::size_t end = rest.find(':');
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        end = close == std::string_view::npos ? std::string_view::npos : rest.find(':', close);
    }
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
}

void set_port(sockaddr_storage& address, std::uint16_t port) {
    if (address.ss_family == AF_INET) reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    if (address.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
}

std::optional<std::string> numeric_text(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        if (!inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text))
            return std::nullopt;
        return std::string(text);
    }
    if (address.ss_family == AF_INET6) {
        if (!inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text))
            return std::nullopt;
        return "[" + std::string(text) + "]";
    }
    return std::nullopt;
}

std::optional<std::uint16_t> port_number(std::string_view port) {
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

ResolvedAddresses system_resolve(const std::string& host, const std::string& port, std::chrono::milliseconds limit) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port] {
        ResolvedAddresses found = lookup_now(host, port);
        {
            std::lock_guard lock(lookup->mutex);
            lookup->found = std::move(found);
            lookup->done = true;
        }
        lookup->finished.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->finished.wait_for(lock, limit, [&] { return lookup->done; })) return {};
    return std::move(lookup->found);
}

ConnectTarget connect_target(const std::vector<std::string>& connect_to, std::string_view host, std::string_view port) {
    for (const std::string& entry : connect_to) {
        std::string_view rest = entry;
        const std::string_view from_host = take_field(rest);
        const std::string_view from_port = take_field(rest);
        const std::string_view to_host = take_field(rest);
        const std::string_view to_port = take_field(rest);
        if (!from_host.empty() && !ascii::iequals(from_host, host)) continue;
        if (!from_port.empty() && from_port != port) continue;
        return {std::string(to_host.empty() ? host : to_host), std::string(to_port.empty() ? port : to_port)};
    }
    return {std::string(host), std::string(port)};
}

std::optional<std::string> checked_resolve_entry(const ConnectTarget& target, ResolvedAddresses addresses,
                                                 const std::function<bool(const sockaddr&)>& allowed) {
    const auto port = port_number(target.port);
    if (!port || addresses.empty() || !allowed) return std::nullopt;
    std::string list;
    for (sockaddr_storage& address : addresses) {
        set_port(address, *port);
        if (!allowed(reinterpret_cast<const sockaddr&>(address))) return std::nullopt;
        const auto text = numeric_text(address);
        if (!text) return std::nullopt;
        list += (list.empty() ? "" : ",") + *text;
    }
    return target.host + ":" + target.port + ":" + list;
}

}  // namespace quillery
