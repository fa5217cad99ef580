/*
 * Accepts a server only when the port is nonzero and the host is an IP literal or a dotted name of
 * letters, digits and hyphens. validate_server refuses empty or blank-edged hosts, then tries the
 * literal parsers, then walks the labels, so an IPv6 address passes although no label may hold a
 * colon.
 */
#include "validate/server_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace quillery {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool is_ip_literal(std::string_view host) {
    std::string text(host);
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, text.c_str(), &v4) == 1 || inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

bool is_label(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool is_dns_name(std::string_view host) {
    if (host.size() > 253) return false;
    for (;;) {
        std::size_t dot = host.find('.');
        // With no dot left, substr takes the whole rest. A trailing dot leaves an empty last
        // label, so "example.org." is refused.
        if (!is_label(host.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

}  // namespace

Result<void> validate_server(std::string_view host, std::uint16_t port) {
    if (host.empty() || port == 0 || is_blank(host.front()) || is_blank(host.back()))
        return fail("Server o porta non validi");
    if (host.find('\0') == std::string_view::npos && is_ip_literal(host)) return {};
    if (!is_dns_name(host)) return fail("Il server deve essere un nome host, senza URL o caratteri di controllo");
    return {};
}

}  // namespace quillery
