// A loopback relay in front of a peer that passes the bytes of both ways in
// small pieces with pauses between them, as a slow or trickling path does:
// every read at either end gets something well within its time-out, yet a
// large exchange takes as long as the pace makes it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace quillery::testing {

class TrickleProxy {
public:
    // Listens on `address` (so a certificate issued for it still fits) at a
    // free port and relays each connection to `address`:`target_port`.
    TrickleProxy(std::string address, std::uint16_t target_port, std::size_t piece, std::chrono::milliseconds pause);
    TrickleProxy(const TrickleProxy&) = delete;
    TrickleProxy& operator=(const TrickleProxy&) = delete;
    ~TrickleProxy();

    std::uint16_t port() const { return port_; }

private:
    void run();

    std::string address_;
    std::uint16_t target_port_;
    std::size_t piece_;
    std::chrono::milliseconds pause_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace quillery::testing
