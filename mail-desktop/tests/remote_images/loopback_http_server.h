// A small HTTP/1.1 server on 127.0.0.1 at a free port, standing for the web
// sites that mail pictures name. It counts every connection it accepts, so a
// test can tell that nothing reached it, and can hold answers back until the
// test releases them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillery::testing {

// Plain aggregate that the tests fill in member order, as in {302, {{"Location", location}}, "",
// false}. serve() adds Connection and Content-Length itself, so a route lists just its other
// headers.
struct HttpRoute {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Answered only once release_held() is called.
    bool hold = false;
};

// One thread accepts, and each accepted connection gets a handler thread of its own. mutex_ guards
// the routes, records and flags these threads share with the test; changed_ signals changes of
// held_, released_ and stopping_.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 512) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            ::pipe(wake_) != 0)
            throw std::runtime_error("cannot start the loopback HTTP server");
        port_ = ntohs(address.sin_port);
        // Started in the constructor body, once the listener, the pipe and the port are ready:
        // accept_loop() uses mutex_ and handlers_, which are declared after acceptor_ and would
        // not exist yet in a member initialiser.
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~LoopbackHttpServer() {
        {
            // The flag changes under the lock, so a handler that has just tested its condition and
            // is about to sleep cannot miss the wake-up.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        (void)!::write(wake_[1], "x", 1);
        // The acceptor is joined first: once it has ended nothing appends to handlers_, and the
        // loop below can walk the vector without the lock. A handler still waiting for its request
        // can delay this until its receive timeout.
        acceptor_.join();
        for (std::thread& handler : handlers_) handler.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void route(const std::string& path, HttpRoute route) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(route);
    }

    std::size_t connections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }
    // Every request as "host/path" (the Host header without its port).
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t requests_of(const std::string& path) const {
        std::lock_guard lock(mutex_);
        std::size_t count = 0;
        // Compares with the end of "host/path", query included: "/pic.png" does not count
        // "/pic.png?1" but would count "/a/pic.png".
        for (const std::string& request : requests_) count += request.ends_with(path) ? 1 : 0;
        return count;
    }
    std::vector<std::string> accept_headers() const {
        std::lock_guard lock(mutex_);
        return accept_headers_;
    }

    // Waits until this many requests are held; false after the time limit.
    bool wait_for_held(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        // held_ is a running total that release_held() does not lower, so the count covers every
        // request held since the server started.
        return changed_.wait_for(lock, limit, [&] { return held_ >= count; });
    }
    void release_held() {
        {
            std::lock_guard lock(mutex_);
            // Stays set, so a request for a held route that arrives later is answered at once.
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    void accept_loop() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // The wake pipe is looked at before the listener, so shutdown wins over a connection
            // waiting to be accepted.
            if (fds[1].revents) return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard lock(mutex_);
            ++connections_;
            handlers_.emplace_back([this, client] { serve(client); });
        }
    }

    static std::string header_value(const std::string& head, const std::string& name) {
        // The leading line break ties the name to the start of a line, so it cannot match inside
        // another header's value. The search runs on lower-case copies, while the value is cut
        // from the original and keeps its case.
        const std::string key = "\r\n" + name + ":";
        std::string lower = head;
        std::string lower_key = key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : lower_key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t at = lower.find(lower_key);
        if (at == std::string::npos) return {};
        std::size_t start = at + key.size();
        while (start < head.size() && head[start] == ' ') ++start;
        return head.substr(start, head.find("\r\n", start) - start);
    }

    void serve(int client) {
        timeval timeout{10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            // Zero means the client closed, a negative value an error or ten seconds of silence.
            // Such a connection has been counted but leaves no entry in requests_.
            if (got <= 0) {
                ::close(client);
                return;
            }
            head.append(buffer, static_cast<std::size_t>(got));
        }
        // For "GET /pic.png HTTP/1.1" the path starts at 4 and the next space is at 12, which
        // gives "/pic.png".
        const std::size_t path_start = head.find(' ') + 1;
        const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
        std::string host = header_value(head, "Host");
        // Cuts the port at the last colon: "a.net:80" becomes "a.net" and "[::1]:80" becomes
        // "[::1]". A bare "[::1]" ends with a bracket and is kept whole, since its last colon
        // belongs to the address.
        host = host.substr(0, host.rfind(':') == std::string::npos || host.ends_with(']') ? host.size() : host.rfind(':'));
        HttpRoute answer{404, {{"Content-Type", "text/html"}}, "<html>missing</html>", false};
        {
            std::unique_lock lock(mutex_);
            requests_.push_back(host + path);
            accept_headers_.push_back(header_value(head, "Accept"));
            // The lookup ignores the query, so "/slow.png?3" finds the route "/slow.png". The
            // route is copied, which lets the reply be sent without the lock.
            if (auto found = routes_.find(path.substr(0, path.find('?'))); found != routes_.end()) answer = found->second;
            if (answer.hold) {
                ++held_;
                changed_.notify_all();
                // Waiting gives up the mutex, so other handlers and the test's own calls go on
                // while this request is held.
                changed_.wait(lock, [&] { return released_ || stopping_; });
            }
        }
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\nConnection: close\r\n";
        for (const auto& [name, value] : answer.headers) reply += name + ": " + value + "\r\n";
        reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
        reply += answer.body;
        for (std::size_t sent = 0; sent < reply.size();) {
            // A client may hang up before it has read everything; MSG_NOSIGNAL turns that into an
            // error return where SIGPIPE would end the test process. send() may also take just a
            // part, hence the loop.
            const ssize_t wrote = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        ::close(client);
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, HttpRoute> routes_;
    std::vector<std::string> requests_;
    std::vector<std::string> accept_headers_;
    std::size_t connections_ = 0;
    std::size_t held_ = 0;
    bool released_ = false;
    bool stopping_ = false;
};

}  // namespace quillery::testing
