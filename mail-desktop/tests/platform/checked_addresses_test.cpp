// The host check before a fetch: every resolved address judged, and the
// re-routing a test client uses to stand in for the internet.
#include "platform/checked_addresses.h"
#include "platform/public_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace {

// A colon marks the text as IPv6. The text must be a valid literal, as inet_pton's result is not
// looked at. The port stays zero, which the port check further down relies on.
sockaddr_storage ip(const char* text) {
    sockaddr_storage address{};
    if (std::string_view(text).find(':') == std::string_view::npos) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        inet_pton(AF_INET, text, &v4.sin_addr);
        std::memcpy(&address, &v4, sizeof v4);
    } else {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &v6.sin6_addr);
        std::memcpy(&address, &v6, sizeof v6);
    }
    return address;
}

// The judge handed to checked_resolve_entry. Any family other than AF_INET is read as IPv6, so
// callers must pass one of the two. The bytes are copied in network order, which puts the first
// octet at index 0.
bool public_socket(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        quillery::Ipv4Address bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in&>(address).sin_addr, bytes.size());
        return quillery::is_public_address(bytes);
    }
    quillery::Ipv6Address bytes{};
    std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, bytes.size());
    return quillery::is_public_address(bytes);
}

}  // namespace

// A host is reached only when every address it resolves to passes; the
// client is then pinned to exactly those addresses.
TEST(CheckedAddresses, EveryResolvedAddressMustPass) {
    using quillery::checked_resolve_entry;
    const quillery::ConnectTarget target{"icons.example", "443"};
    // IPv6 addresses are bracketed so that their colons cannot be mistaken for the separators
    // between host, port and address list.
    EXPECT_EQ(checked_resolve_entry(target, {ip("93.184.216.34"), ip("2606:2800:220:1::1")}, public_socket),
              "icons.example:443:93.184.216.34,[2606:2800:220:1::1]");
    // One private address refuses the whole host although the other is public. The next check puts
    // the failing address first, so the verdict cannot depend on the order.
    EXPECT_FALSE(checked_resolve_entry(target, {ip("93.184.216.34"), ip("192.168.1.10")}, public_socket));
    EXPECT_FALSE(checked_resolve_entry(target, {ip("::1"), ip("93.184.216.34")}, public_socket));
    // With no addresses there is nothing that could fail the judge, so the empty list needs a
    // refusal of its own.
    EXPECT_FALSE(checked_resolve_entry(target, {}, public_socket));
    // Port 0 is refused even though the address itself would pass.
    EXPECT_FALSE(checked_resolve_entry({"icons.example", "0"}, {ip("93.184.216.34")}, public_socket));
    // The port the connection will use is the one judged.
    const auto port_443_only = [](const sockaddr& address) {
        // ip() leaves the port at zero, so this holds only if the target's 443 was written into
        // the address, in network order, before the judge saw it.
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) == 443;
    };
    EXPECT_TRUE(checked_resolve_entry(target, {ip("93.184.216.34")}, port_443_only));
}

TEST(CheckedAddresses, ReRoutingFollowsTheFirstMatchingEntry) {
    using quillery::connect_target;
    // A route reads host:port:new host:new port. An empty field on the matching side fits
    // anything, and an empty field on the new side keeps what was asked for. So a.example on port
    // 80 misses the first route, which wants 443, and falls to the second, which takes every host
    // and port.
    const std::vector<std::string> routes{"a.example:443:b.example:8443", "::127.0.0.1:9000", "[::1]:80:[::2]:"};
    struct Case {
        const char* host;
        const char* port;
        const char* to_host;
        const char* to_port;
    };
    for (const Case& c : std::vector<Case>{{"A.Example", "443", "b.example", "8443"},
                                           {"a.example", "80", "127.0.0.1", "9000"},
                                           {"other.example", "443", "127.0.0.1", "9000"}}) {
        const auto target = connect_target(routes, c.host, c.port);
        EXPECT_EQ(target.host, c.to_host) << c.host << ":" << c.port;
        EXPECT_EQ(target.port, c.to_port) << c.host << ":" << c.port;
    }
    // This route is tried alone because in the list above the catch-all stands before it and would
    // win. Its new port is empty, so 80 is kept.
    const auto kept = connect_target({"[::1]:80:[::2]:"}, "[::1]", "80");
    EXPECT_EQ(kept.host, "[::2]");
    EXPECT_EQ(kept.port, "80");
    EXPECT_EQ(connect_target({}, "x.example", "443").host, "x.example");
}
