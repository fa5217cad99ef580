/*
 * A small HTTP server on the loopback address that lets tests script its answers. The constructor
 * opens the socket and starts one thread, which takes connections one after another, reads the
 * request head, records it, asks the script for an answer and closes. The recorded requests are
 * shared with the test thread under a mutex. The destructor stops the thread before the socket
 * goes away.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

namespace quillery::test {

namespace {

// The search begins after the first line break, which skips the request line. The name must match
// in case and be followed directly by a colon; a header that is not there gives an empty string.
std::string header_value(const std::string& head, const std::string& name) {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (head.compare(at, name.size(), name) == 0 && head.compare(at + name.size(), 1, ":") == 0) {
            std::size_t start = at + name.size() + 1;
            while (start < head.size() && head[start] == ' ') ++start;
            return head.substr(start, head.find("\r\n", start) - start);
        }
    }
    return {};
}

void send_all(int socket, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error return, where SIGPIPE would end the test process.
        const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

bool parse_range(const std::string& range, std::uint64_t& a, std::uint64_t& b) {
    unsigned long long first = 0;
    unsigned long long last = 0;
    // Both numbers are needed, so "bytes=5-" fails, and a and b are then left untouched.
    if (std::sscanf(range.c_str(), "bytes=%llu-%llu", &first, &last) != 2) return false;
    a = first;
    b = last;
    return true;
}

HttpAnswer partial_answer(const std::string& data, std::uint64_t a, std::uint64_t b) {
    // Both ends are inclusive, so 0 to 9 gives 10 bytes. a must not lie beyond the end of data, or
    // substr throws.
    const std::string body = data.substr(a, b - a + 1);
    return {fmt::format("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes {}-{}/{}\r\nContent-Length: {}", a, b,
                        data.size(), body.size()),
            body};
}

HttpTestServer::HttpTestServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so parallel test runs do not collide. getsockname
    // reads it back after the bind.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0) {
        throw std::runtime_error("test server cannot listen");
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses the listener straight away.
    thread_ = std::thread([this] { serve(); });
}

HttpTestServer::~HttpTestServer() {
    // The order matters: the flag ends the loops, the join waits for the thread, and only then is
    // the descriptor closed, so the thread cannot poll a number that was given to another file.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

std::string HttpTestServer::url(const std::string& path) const {
    return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

// Returns a copy made under the lock, since the server thread may add a request at any moment.
std::vector<HttpRequest> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpTestServer::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms limit makes the loop look at stopping_ again even when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        answer(client);
        ::close(client);
    }
}

void HttpTestServer::answer(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    HttpRequest request;
    const std::size_t first_space = head.find(' ');
    request.method = head.substr(0, first_space);
    // For "GET /model.gguf HTTP/1.1" the spaces are at 3 and 15, which gives 11 characters from
    // position 4.
    request.path = head.substr(first_space + 1, head.find(' ', first_space + 1) - first_space - 1);
    request.range = header_value(head, "Range");
    {
        // Recorded before the answer is sent, so a client that has its answer also finds its
        // request in the list. The lock is released before the script runs, so the script may call
        // requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const HttpAnswer reply = script_(request);
    // The head comes without its final line break, so the closing header and the blank line are
    // added here.
    send_all(client, reply.head + "\r\nConnection: close\r\n\r\n" + reply.body);
    // A stalled answer keeps the connection open and silent until the client hangs up or the
    // server is stopped.
    while (reply.stall && !stopping_) {
        pollfd idle{client, POLLIN, 50};
        if (::poll(&idle, 1, 50) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) break;
    }
}

}  // namespace quillery::test
