// An in-process HTTP/1.1 server on 127.0.0.1 with scripted answers, one
// connection at a time, each closed after its answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillery::test {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string range;  // the Range header's value, empty when absent
};

struct HttpAnswer {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    // Keeps the connection open without sending more after the body, until
    // the server stops.
    bool stall = false;
};

class HttpTestServer {
public:
    using Script = std::function<HttpAnswer(const HttpRequest&)>;

    explicit HttpTestServer(Script script);
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer();

    std::string url(const std::string& path) const;
    std::vector<HttpRequest> requests() const;

private:
    void serve();
    void answer(int client);

    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    std::thread thread_;
};

// The bytes a..b (inclusive) of the data as a 206 answer.
HttpAnswer partial_answer(const std::string& data, std::uint64_t a, std::uint64_t b);
// Parses "bytes=a-b".
bool parse_range(const std::string& range, std::uint64_t& a, std::uint64_t& b);

}  // namespace quillery::test
