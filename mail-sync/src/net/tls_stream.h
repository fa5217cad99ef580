// A TCP connection with OS-level time-outs that can be secured with TLS:
// implicit TLS for IMAP and SMTP on 465, an upgrade after STARTTLS on 587.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <openssl/types.h>
#include <sys/socket.h>
#include <vector>

#include "core/error.h"

struct ssl_session_st;  // SSL_SESSION, which <openssl/types.h> does not name

namespace quillery::net {

enum class IoErrorKind { timed_out, closed, invalid_data, invalid_input, other };

using Deadline = std::chrono::steady_clock::time_point;

// What a read or write reports once the deadline of its operation has passed.
inline constexpr std::string_view kDeadlinePassedText = "Tempo massimo dell'operazione scaduto";

// A failed read or write. Time-outs are told apart so that a wait can end
// quietly when its deadline passes.
struct IoError {
    IoErrorKind kind = IoErrorKind::other;
    std::string text;

    Error to_error() const { return Error(text); }
};

template <class T>
using IoResult = std::expected<T, IoError>;

inline std::unexpected<IoError> io_fail(IoErrorKind kind, std::string text) {
    return std::unexpected<IoError>(IoError{kind, std::move(text)});
}

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Resolves host and port with the system resolver; the error carries its text.
Result<std::vector<SocketAddress>> resolve(const std::string& host, unsigned short port);

class TlsContext;
class TlsSessionCache;

// Frees the TLS library's state of the calling thread now, for a thread
// whose end the program waits for (it is otherwise freed after the thread's
// body has returned, too late for whoever waits).
void release_thread_tls_state();

class Connection {
public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Tries at most `max_attempts` addresses in order, each with `timeout`;
    // returns the first that connects, or the last attempt's error.
    static Result<std::unique_ptr<Connection>> connect_first(const std::vector<SocketAddress>& addresses,
                                                            std::size_t max_attempts,
                                                            std::chrono::milliseconds timeout);

    Result<void> set_read_timeout(std::chrono::milliseconds timeout);
    Result<void> set_write_timeout(std::chrono::milliseconds timeout);
    // From now on every read and write, inside TLS too, ends by the deadline:
    // a peer that trickles bytes keeps each read alive but not the operation.
    // None lifts it; a connection the deadline cut fails every later read
    // and write.
    void set_deadline(std::optional<Deadline> deadline);
    std::optional<Deadline> deadline() const { return deadline_; }

    // Runs the TLS handshake over the connection, verifying the peer for `host`.
    Result<void> start_tls(const TlsContext& context, const std::string& host);
    // The same, resuming the session kept under `key` when there is one, and
    // keeping the sessions the server issues on this connection under it.
    Result<void> start_resumable_tls(const TlsContext& context, const std::string& host, TlsSessionCache& sessions,
                                     std::string key);
    bool secured() const { return ssl_ != nullptr; }
    // Whether the handshake resumed an earlier session.
    bool resumed() const;

    IoResult<std::size_t> read_some(char* buffer, std::size_t capacity);
    IoResult<void> write_all(std::string_view bytes);
    // Ends the TCP connection in both directions; the object stays usable only for destruction.
    void shutdown();

private:
    explicit Connection(int fd) : fd_(fd) {}
    static int on_new_session(SSL* ssl, ::ssl_session_st* session);
    static long on_socket_io(BIO* bio, int operation, const char* data, std::size_t length, int argi, long argl,
                             int result, std::size_t* processed);
    // Before each socket read or write: false once the deadline has passed,
    // else the socket's wait is cut to what is left of it.
    bool within_deadline(bool reading);
    bool watch_deadline(SSL* ssl);
    bool deadline_passed() const;
    std::unexpected<IoError> deadline_failure();
    std::unexpected<IoError> timed_out(bool reading);

    int fd_ = -1;
    std::chrono::milliseconds read_timeout_{0};
    std::chrono::milliseconds write_timeout_{0};
    // The waits the socket holds now, shortened near the deadline.
    std::chrono::milliseconds socket_read_wait_{0};
    std::chrono::milliseconds socket_write_wait_{0};
    std::optional<Deadline> deadline_;
    bool cut_ = false;
    SSL* ssl_ = nullptr;
    TlsSessionCache* sessions_ = nullptr;
    std::string session_key_;
};

// Client TLS settings: TLS 1.2 or later, the system trust store (OpenSSL's
// default paths, so SSL_CERT_FILE applies), peer and host-name verification.
class TlsContext {
public:
    static Result<TlsContext> client();
    SSL_CTX* native() const { return context_.get(); }

private:
    std::shared_ptr<SSL_CTX> context_;
};

// A read buffer of 8,192 bytes over a connection.
class BufferedReader {
public:
    explicit BufferedReader(Connection& connection) : connection_(connection) {}

    // Reads up to and including the next line feed, taking at most `max_bytes`.
    // A line cut off at `max_bytes` is returned as it is (without line feed).
    IoResult<std::string> read_line(std::size_t max_bytes);
    // Reads exactly `count` bytes.
    IoResult<std::string> read_exact(std::size_t count);
    bool has_buffered() const { return start_ < end_; }
    // Adds what arrives next to the buffer, waiting up to the read time-out;
    // bytes of a line or a TLS record still in transit are kept, never lost.
    IoResult<void> fill();

private:

    Connection& connection_;
    char buffer_[8192];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

}  // namespace quillery::net
