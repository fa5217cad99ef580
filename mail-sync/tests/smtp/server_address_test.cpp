/*
 * Runs validate_server over a table of hosts and ports and compares the error text, with an empty
 * text standing for acceptance. Further cases at the name length limit are generated before the
 * loop.
 */
#include <gtest/gtest.h>

#include "validate/server_address.h"

namespace quillery {
namespace {

TEST(ServerAddress, AcceptsHostNamesAndIpLiteralsOnly) {
    const std::string kPort = "Server o porta non validi";
    const std::string kHost = "Il server deve essere un nome host, senza URL o caratteri di controllo";
    struct Case {
        std::string host;
        std::uint16_t port;
        std::string error;  // empty: accepted
    };
    // Port 0, an empty host and a trailing blank share the first error; malformed names get the
    // second. A label may have 63 characters, not 64.
    std::vector<Case> cases{
        {"imap.example.com", 993, ""},
        {"127.0.0.1", 993, ""},
        {"::1", 993, ""},
        {"mail.example.com", 0, kPort},
        {"", 993, kPort},
        {"mail.example.com ", 993, kPort},
        {"smtp://mail.example.com", 465, kHost},
        {"mail.example.com.", 465, kHost},
        {"mail.example.com:465", 465, kHost},
        {"-mail.example.com", 465, kHost},
        {"mail_host.example.com", 465, kHost},
        {"mail.exämple.com", 465, kHost},
        {std::string(63, 'a') + ".com", 465, ""},
        {std::string(64, 'a') + ".com", 465, kHost},
    };
    // The length grows 1, 3, 5 and so on, landing exactly on 253 with 127 one-letter labels. One
    // more letter makes 254, which is refused.
    std::string long_name;
    while (long_name.size() < 253) long_name += long_name.empty() ? "a" : ".a";
    cases.push_back({long_name.substr(0, 253), 465, ""});
    cases.push_back({long_name.substr(0, 253) + "a", 465, kHost});
    for (const auto& c : cases) {
        auto result = validate_server(c.host, c.port);
        if (c.error.empty())
            EXPECT_TRUE(result) << c.host;
        else
            EXPECT_EQ(result ? "" : result.error().full(), c.error) << c.host;
    }
}

}  // namespace
}  // namespace quillery
