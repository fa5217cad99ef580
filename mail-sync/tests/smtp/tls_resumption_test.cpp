// TLS session resumption against the SMTP peer's implicit-TLS port: one
// server process keeps its ticket keys, so a later connection can resume.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mail_peers.h"
#include "net/tls_session_cache.h"
#include "net/tls_stream.h"

namespace quillery::net {
namespace {

using quillery::testing::MailPeers;
using namespace std::chrono_literals;

// Connects, shakes hands (resuming when the cache allows) and reads the
// greeting, which takes in the tickets the server issues.
Result<std::unique_ptr<Connection>> open(const MailPeers& peers, TlsSessionCache& sessions, const std::string& key) {
    auto addresses = resolve(peers.address(), peers.smtps_port());
    if (!addresses) return fail(addresses.error());
    auto connection = Connection::connect_first(*addresses, 1, 5s);
    if (!connection) return fail(connection.error());
    if (auto set = (*connection)->set_read_timeout(5s); !set) return fail(set.error());
    auto tls = TlsContext::client();
    if (!tls) return fail(tls.error());
    if (auto secured = (*connection)->start_resumable_tls(*tls, peers.address(), sessions, key); !secured) {
        return fail(secured.error());
    }
    BufferedReader reader(**connection);
    auto greeting = reader.read_line(512);
    if (!greeting || !greeting->starts_with("220")) return fail("no greeting");
    return std::move(*connection);
}

TEST(TlsResumption, LaterConnectionsResumeUnderTheSameKeyAndTrustOnly) {
    MailPeers peers(true);
    TlsSessionCache sessions;
    const std::string key = TlsSessionCache::key_for(peers.address(), peers.smtps_port(), "alice");

    auto first = open(peers, sessions, key);
    ASSERT_TRUE(first) << first.error().full();
    EXPECT_FALSE((*first)->resumed());
    for (int i = 0; i < 2; ++i) {
        auto again = open(peers, sessions, key);
        ASSERT_TRUE(again) << again.error().full();
        EXPECT_TRUE((*again)->resumed()) << i;
    }
    auto other_user = open(peers, sessions, TlsSessionCache::key_for(peers.address(), peers.smtps_port(), "bob"));
    ASSERT_TRUE(other_user) << other_user.error().full();
    EXPECT_FALSE((*other_user)->resumed());

    // With the trusted certificates gone, the kept session is not offered:
    // the full handshake runs and refuses the server.
    const std::string trusted = std::getenv("SSL_CERT_FILE");
    setenv("SSL_CERT_FILE", "/nonexistent/ca.pem", 1);
    const std::string untrusted_key = TlsSessionCache::key_for(peers.address(), peers.smtps_port(), "alice");
    auto untrusted = open(peers, sessions, untrusted_key);
    setenv("SSL_CERT_FILE", trusted.c_str(), 1);
    EXPECT_NE(untrusted_key, key);
    ASSERT_FALSE(untrusted);
    EXPECT_NE(untrusted.error().full().find("certificate verify failed"), std::string::npos) << untrusted.error().full();
}

}  // namespace
}  // namespace quillery::net
