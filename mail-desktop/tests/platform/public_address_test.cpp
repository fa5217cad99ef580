// The table was checked against Python's ipaddress module: the "python" column
// is ipaddress.ip_address(a).is_global where it disagrees with the filter, which
// is stricter wherever IANA marks a range as not globally reachable or reserved.
#include "platform/public_address.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The note plays no part in the verdict; it is printed when a case fails, and marks the rows where
// Python's answer differs from the expected one.
struct AddressCase {
    std::string_view address;
    bool is_public;
    std::string_view note = {};
};

constexpr AddressCase kCases[] = {
    {"0.0.0.0", false},           {"0.1.2.3", false},
    {"10.0.0.1", false},          {"10.255.255.255", false},
    {"100.63.255.255", true},     {"100.64.0.0", false},
    {"100.127.255.255", false},   {"100.128.0.0", true},
    {"126.255.255.255", true},    {"127.0.0.1", false},
    {"169.253.255.255", true},    {"169.254.0.1", false},
    {"169.255.0.0", true},        {"172.15.255.255", true},
    {"172.16.0.0", false},        {"172.31.255.255", false},
    {"172.32.0.0", true},         {"192.0.0.0", false},
    {"192.0.0.255", false, "python: global (only 192.0.0.0/29 private there)"},
    {"192.0.1.0", true},          {"192.0.2.1", false},
    {"192.0.3.0", true},          {"192.31.196.1", true},
    {"192.52.193.1", true},       {"192.88.99.1", false, "python: global (deprecated 6to4 relay anycast)"},
    {"192.88.100.1", true},       {"192.167.255.255", true},
    {"192.168.1.1", false},       {"192.169.0.0", true},
    {"192.175.48.1", true},       {"198.17.255.255", true},
    {"198.18.0.1", false},        {"198.19.255.255", false},
    {"198.20.0.0", true},         {"198.51.100.7", false},
    {"198.51.101.0", true},       {"203.0.113.9", false},
    {"203.0.114.0", true},        {"223.255.255.255", true},
    {"224.0.0.1", false, "python: global (multicast is not private there)"},
    {"239.255.255.255", false, "python: global (multicast)"},
    {"240.0.0.1", false},         {"255.255.255.255", false},
    {"8.8.8.8", true},            {"1.1.1.1", true},
    {"93.184.216.34", true},
    {"::", false},                {"::1", false},
    {"::127.0.0.1", false, "python: global (IPv4-compatible form)"},
    {"::8.8.8.8", false, "python: global (IPv4-compatible form)"},
    {"::ffff:8.8.8.8", true},     {"::ffff:10.0.0.1", false},
    {"::ffff:127.0.0.1", false},  {"::ffff:192.168.0.1", false},
    {"::ffff:100.64.1.1", false},
    {"64:ff9b::808:808", false, "python: global (NAT64, outside 2000::/3)"},
    {"100::1", false},            {"1fff:ffff::", false, "python: global (outside 2000::/3)"},
    {"2000::", true},             {"2001::1", false},
    {"2001:1::1", false},         {"2001:1ff::", false},
    {"2001:200::", true},         {"2001:4860:4860::8888", true},
    {"2001:db7:ffff::", true},    {"2001:db8::1", false},
    {"2001:db9::", true},         {"2002::1", false, "python: global (6to4)"},
    {"2002:c0a8:101::", false, "python: global (6to4 of 192.168.1.1)"},
    {"2003::", true},             {"2606:4700::1111", true},
    {"2620:fe::fe", true},        {"3ffd:ffff::", true},
    {"3ffe::1", false, "python: global (old 6bone)"},
    {"3fff::1", false, "python 3.11: global (documentation since RFC 9637)"},
    {"4000::1", false, "python: global (outside 2000::/3)"},
    {"5f00::1", false, "python: global (outside 2000::/3)"},
    {"fc00::1", false},           {"fd12:3456::1", false},
    {"fe80::1", false},           {"fe80::1%1", false},
    {"fec0::1", false, "python: global (site-local)"},
    {"ff02::1", false, "python: global (multicast)"},
    {"ffff::1", false, "python: global (outside 2000::/3)"},
    {"", false},                  {"not-an-address", false},
    {"8.8.8.8.8", false},
};

// Each row is an EXPECT, so one wrong range does not hide the others, and the address in the
// message tells which row failed.
TEST(PublicAddress, MatchesTheSpecialPurposeTable) {
    for (const AddressCase& c : kCases)
        EXPECT_EQ(quillery::is_public_address(c.address), c.is_public) << c.address << " " << c.note;
}

// Callers that hold a resolved socket address have bytes and no text, so the overloads for raw
// octets must reach the same verdicts as the table.
TEST(PublicAddress, ByteFormsAgreeWithText) {
    EXPECT_TRUE(quillery::is_public_address(quillery::Ipv4Address{8, 8, 4, 4}));
    EXPECT_FALSE(quillery::is_public_address(quillery::Ipv4Address{192, 168, 0, 1}));
    quillery::Ipv6Address mapped{};
    // Ten zero bytes followed by two of 0xff form the ::ffff:0:0/96 prefix, which makes the last
    // four bytes an IPv4 address.
    mapped[10] = mapped[11] = 0xff;
    mapped[12] = 127, mapped[15] = 1;
    EXPECT_FALSE(quillery::is_public_address(mapped));
    // All four IPv4 bytes are written again, so nothing of the loopback address remains and the
    // same prefix now carries 8.8.8.8.
    mapped[12] = 8, mapped[13] = 8, mapped[14] = 8, mapped[15] = 8;
    EXPECT_TRUE(quillery::is_public_address(mapped));
}

}  // namespace
