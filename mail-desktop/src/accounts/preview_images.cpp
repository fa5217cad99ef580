/*
 * Decides from the URL text whether an image may be fetched, and hands the wrapped loader only the
 * requests that pass. After the scheme test the host takes one of three paths: IPv6 literal,
 * numeric host or name. Literals are parsed into bytes and compared with reserved ranges, with
 * IPv4 addresses inside IPv6 ones going through the IPv4 table; names are judged by their labels.
 */
#include "accounts/preview_images.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace quillery {

namespace {

bool in_network(std::uint32_t address, std::uint32_t network, int bits) {
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
    return (address & mask) == (network & mask);
}

bool is_public_ipv4(std::uint32_t a) {
    static constexpr std::array<std::pair<std::uint32_t, int>, 10> reserved{{
        {0x00000000, 8}, {0x0A000000, 8}, {0x64400000, 10}, {0x7F000000, 8}, {0xA9FE0000, 16},
        {0xAC100000, 12}, {0xC0000000, 24}, {0xC0A80000, 16}, {0xC6120000, 15}, {0xE0000000, 3}}};
    for (const auto& [network, bits] : reserved)
        if (in_network(a, network, bits)) return false;
    return true;
}

bool is_public_ipv6(const std::array<unsigned char, 16>& b) {
    const bool v4_mapped = std::all_of(b.begin(), b.begin() + 10, [](unsigned char c) { return c == 0; }) &&
                           b[10] == 0xFF && b[11] == 0xFF;
    if (v4_mapped)
        return is_public_ipv4(std::uint32_t(b[12]) << 24 | std::uint32_t(b[13]) << 16 | std::uint32_t(b[14]) << 8 | b[15]);
    const bool unspecified_or_loopback =
        std::all_of(b.begin(), b.begin() + 15, [](unsigned char c) { return c == 0; }) && b[15] <= 1;
    if (unspecified_or_loopback) return false;
    if ((b[0] & 0xFE) == 0xFC) return false;                      // unique local
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;      // link local
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return false;      // site local
    if (b[0] == 0xFF) return false;                               // multicast
    return true;
}

// Hosts whose last label is numeric are addresses in some notation; only the plain dotted form is judged.
bool looks_numeric(const std::string& host) {
    // A trailing dot leaves an empty last label, which counts as numeric and is then refused by
    // the IPv4 parser.
    const std::size_t dot = host.rfind('.');
    const std::string last = host.substr(dot == std::string::npos ? 0 : dot + 1);
    if (last.empty()) return true;
    if (last.starts_with("0x")) return true;
    return last.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool is_public_https_image(std::string_view url) {
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")) return false;
    // The encoded form turns international names into ASCII, and lower case lets the suffixes
    // below be compared byte by byte.
    const std::string host = parsed.host(QUrl::FullyEncoded).toLower().toStdString();
    if (host.empty()) return false;
    if (host.find(':') != std::string::npos) {
        std::array<unsigned char, 16> bytes{};
        return inet_pton(AF_INET6, host.c_str(), bytes.data()) == 1 && is_public_ipv6(bytes);
    }
    if (looks_numeric(host)) {
        std::array<unsigned char, 4> bytes{};
        // Short or single-number forms such as "127.1" are refused here, because inet_pton takes
        // only four decimal parts.
        if (inet_pton(AF_INET, host.c_str(), bytes.data()) != 1) return false;
        return is_public_ipv4(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                              std::uint32_t(bytes[2]) << 8 | bytes[3]);
    }
    // A name without a dot, such as "router", can only be meant for the local network.
    if (host.find('.') == std::string::npos || host.ends_with('.')) return false;
    for (const char* suffix : {".localhost", ".local", ".internal", ".lan", ".home.arpa"})
        if (host.ends_with(suffix)) return false;
    return true;
}

std::optional<QImage> PublicHttpsImages::request(const RemoteImageSource& source) {
    if (!is_public_https_image(source.url)) return std::nullopt;
    return inner_->request(source);
}

}  // namespace quillery
