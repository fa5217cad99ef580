/*
 * Relays TCP connections through one background thread that owns all relay state, so no locks are
 * needed. Each round of run() polls, accepts, reads what arrived into the flows' buffers, sends at
 * most one piece per flow if the pause has passed, and drops finished relays. Reading is not
 * slowed, only sending is, so the buffers absorb the difference. The constructor has the socket
 * listening before the thread starts, and the destructor wakes the thread through a pipe and joins
 * it.
 */
#include "trickle_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <stdexcept>
#include <vector>

namespace quillery::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Accepts numeric IPv4 addresses only; a host name throws, since inet_pton does no lookup.
sockaddr_in socket_address(const std::string& address, std::uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) throw std::runtime_error("bad address " + address);
    return where;
}

// One direction of a relayed connection: bytes read from `from`, waiting to go to `to`.
struct Flow {
    int from = -1;
    int to = -1;
    std::string waiting;
    bool ended = false;  // `from` has closed
};

// The two flows share two sockets crosswise: up.from is down.to and down.from is up.to. Closing
// both from descriptors therefore closes the whole relay, and closing the to ends as well would
// close them twice.
struct Relay {
    Flow up;    // client to peer
    Flow down;  // peer to client
    // A client that left takes what it had sent but not yet delivered with
    // it (a half-sent command never completes at the peer); a peer that left
    // still has its last bytes delivered.
    bool done() const { return up.ended || (down.ended && down.waiting.empty()); }
};

}  // namespace

TrickleProxy::TrickleProxy(std::string address, std::uint16_t target_port, std::size_t piece,
                           std::chrono::milliseconds pause)
    : address_(std::move(address)), target_port_(target_port), piece_(piece), pause_(pause) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port; getsockname then writes the chosen one back into
    // where.
    sockaddr_in where = socket_address(address_, 0);
    socklen_t length = sizeof where;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) != 0 ||
        ::pipe(wake_) != 0)
        throw std::runtime_error("cannot start the relay");
    port_ = ntohs(where.sin_port);
    // Started last, because run() uses the listener and the pipe at once.
    thread_ = std::thread([this] { run(); });
}

TrickleProxy::~TrickleProxy() {
    (void)::write(wake_[1], "x", 1);
    // The join must come before the closes, as run() polls these descriptors until it sees the
    // byte.
    thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]}) ::close(fd);
}

void TrickleProxy::run() {
    std::list<Relay> relays;
    Clock::time_point next_piece = Clock::now();
    for (;;) {
        // Rebuilt every round: entry 0 is the wake pipe, entry 1 the listener, and the flows start
        // at 2. Ended flows are left out, since a closed socket stays readable and would make poll
        // return at once each time.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (Relay& relay : relays) {
            for (Flow* flow : {&relay.up, &relay.down})
                if (!flow->ended) watched.push_back({flow->from, POLLIN, 0});
        }
        const bool waiting = std::any_of(relays.begin(), relays.end(), [](const Relay& r) {
            return !r.up.waiting.empty() || !r.down.waiting.empty();
        });
        // Rounded up so that poll does not wake early: with 0.4 ms left, rounding down would give
        // a timeout of 0 and a busy loop.
        const auto until_piece = std::chrono::ceil<std::chrono::milliseconds>(next_piece - Clock::now());
        // With nothing to send, poll blocks until a socket or the wake pipe stirs.
        const int timeout = waiting ? static_cast<int>(std::max<std::int64_t>(until_piece.count(), 0)) : -1;
        if (::poll(watched.data(), watched.size(), timeout) < 0) continue;
        if (watched[0].revents != 0) break;
        if (watched[1].revents & POLLIN) {
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in target = socket_address(address_, target_port_);
            if (client >= 0 && peer >= 0 && ::connect(peer, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
                relays.push_back({{client, peer, {}, false}, {peer, client, {}, false}});
            } else {
                for (int fd : {client, peer})
                    if (fd >= 0) ::close(fd);
            }
        }
        // Read whatever arrived; it leaves at the pace.
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            for (Relay& relay : relays) {
                for (Flow* flow : {&relay.up, &relay.down}) {
                    if (flow->from != watched[i].fd || flow->ended) continue;
                    char buffer[16384];
                    // Hang-ups and errors also land here; recv then returns 0 or -1, which ends
                    // the flow.
                    ssize_t got = ::recv(flow->from, buffer, sizeof buffer, 0);
                    if (got > 0) flow->waiting.append(buffer, static_cast<std::size_t>(got));
                    else flow->ended = true;
                }
            }
        }
        // One clock paces all relays. With a piece of 100 bytes and a pause of 10 ms, a buffered
        // 1000 bytes leave in ten rounds, about 90 ms from first to last if the socket takes each
        // piece whole.
        if (Clock::now() >= next_piece) {
            for (Relay& relay : relays) {
                for (Flow* flow : {&relay.up, &relay.down}) {
                    if (flow->waiting.empty()) continue;
                    const std::size_t size = std::min(piece_, flow->waiting.size());
                    // MSG_DONTWAIT keeps one full socket from stalling the other relays; its bytes
                    // stay in waiting for a later round. MSG_NOSIGNAL turns a closed receiver into
                    // an error instead of a SIGPIPE that would kill the test process.
                    ssize_t sent = ::send(flow->to, flow->waiting.data(), size, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (sent > 0) {
                        flow->waiting.erase(0, static_cast<std::size_t>(sent));
                    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                        flow->ended = true;  // the receiving end is gone
                        // Emptied so that done() holds for a down flow too; bytes left here would
                        // keep the relay alive.
                        flow->waiting.clear();
                    }
                }
            }
            next_piece = Clock::now() + pause_;
        }
        for (auto it = relays.begin(); it != relays.end();) {
            if (!it->done()) {
                ++it;
                continue;
            }
            ::close(it->up.from);
            ::close(it->down.from);
            it = relays.erase(it);
        }
    }
    // Relays still open at shutdown are cut off, and their undelivered bytes are dropped.
    for (Relay& relay : relays) {
        ::close(relay.up.from);
        ::close(relay.down.from);
    }
}

}  // namespace quillery::testing
