// An operation's deadline ends a read on a silent peer as the deadline's own
// failure, however the kernel ends the socket wait shortened to reach it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "net/tls_stream.h"

namespace quillery::net {
namespace {

using namespace std::chrono_literals;

// A loopback port whose connections the kernel completes and nobody answers.
class SilentListener {
public:
    SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(fd_, 128), 0);
        EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port_ = ntohs(address.sin_port);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    ~SilentListener() { ::close(fd_); }

    std::uint16_t port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

// The wait cut to the few milliseconds left may end a kernel tick before
// the deadline by the steady clock; it is the deadline that ended it.
TEST(ConnectionDeadline, AReadOnASilentPeerEndsAsTheDeadline) {
    SilentListener peer;
    auto addresses = resolve("127.0.0.1", peer.port());
    ASSERT_TRUE(addresses) << addresses.error().full();
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        auto connection = Connection::connect_first(*addresses, 1, 5s);
        ASSERT_TRUE(connection) << connection.error().full();
        ASSERT_TRUE((*connection)->set_read_timeout(30s));
        (*connection)->set_deadline(std::chrono::steady_clock::now() + 3ms);
        char byte = 0;
        auto read = (*connection)->read_some(&byte, 1);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, IoErrorKind::timed_out);
        EXPECT_EQ(read.error().text, kDeadlinePassedText);
    }
}

}  // namespace
}  // namespace quillery::net
