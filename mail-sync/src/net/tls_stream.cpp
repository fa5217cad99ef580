/*
 * Opens TCP connections within a time limit, runs TLS over them and reports I/O results as values,
 * with a buffered reader for lines and counted blocks on top. A Connection comes from
 * connect_first and talks plain text until start_tls or start_resumable_tls succeeds; ssl_ decides
 * which way reads and writes go. Time-outs and the deadline meet in within_deadline, which plain
 * I/O calls directly and TLS reaches through a callback on its socket BIO. Once a deadline failure
 * is reported, the connection refuses further reads and writes. New sessions are passed to the
 * TlsSessionCache for a later connection with the same key.
 */
#include "net/tls_stream.h"

#include "net/tls_session_cache.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <sys/time.h>
#include <unistd.h>

#include <fmt/core.h>

namespace quillery::net {
namespace {

std::string system_error_text(int code) { return std::strerror(code); }

// TLS reads and writes go through write(2), which raises SIGPIPE on a connection the
// peer closed; the signal is held back on this thread for the write and a
// SIGPIPE it caused is consumed, so the failure arrives as an error value.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        // Recorded before blocking: a SIGPIPE that was already pending comes from elsewhere and
        // must not be consumed by the destructor.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeGuard() {
        if (!was_pending_) {
            // A zero wait only polls, so the loop ends as soon as no SIGPIPE is pending. This has
            // to happen before the old mask returns, or the signal would be delivered then.
            timespec zero{};
            while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool was_pending_ = false;
};

// The queued OpenSSL errors as one text (empty queue: `fallback`).
std::string openssl_error_text(std::string fallback) {
    std::string text;
    // ERR_get_error removes each entry, so the queue is empty afterwards and old errors cannot
    // show up in a later text.
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text.empty() ? std::move(fallback) : text;
}

// start_tls needs the distinction because a certificate lists addresses apart from names, and the
// server name extension carries no addresses.
bool is_ip_literal(const std::string& host) {
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

timeval to_timeval(std::chrono::milliseconds timeout) {
    auto count = timeout.count();
    timeval value{};
    value.tv_sec = static_cast<time_t>(count / 1000);
    // 1500 ms becomes 1 s and 500,000 µs. Zero stays zero, which the socket options read as
    // waiting without limit.
    value.tv_usec = static_cast<suseconds_t>((count % 1000) * 1000);
    return value;
}

Result<void> set_socket_timeout(int fd, int option, std::chrono::milliseconds timeout) {
    timeval value = to_timeval(timeout);
    if (setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) != 0) return fail(system_error_text(errno));
    return {};
}

// Connects in non-blocking mode so that poll can bound the wait, then returns a blocking socket
// owned by the caller. The time-out is for this one address.
Result<int> connect_with_timeout(const SocketAddress& address, std::chrono::milliseconds timeout) {
    int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(system_error_text(errno));
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
    if (rc != 0 && errno != EINPROGRESS) {
        // Saved first, as close may overwrite errno.
        int code = errno;
        ::close(fd);
        return fail(system_error_text(code));
    }
    // A connect that succeeded at once needs no wait.
    if (rc != 0) {
        pollfd waiter{fd, POLLOUT, 0};
        int ready = ::poll(&waiter, 1, static_cast<int>(timeout.count()));
        int code = 0;
        socklen_t length = sizeof code;
        if (ready <= 0) {
            ::close(fd);
            return fail(ready == 0 ? "connection timed out" : system_error_text(errno));
        }
        // A socket also becomes writable when the connect failed, so only SO_ERROR tells how it
        // ended.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length);
        if (code != 0) {
            ::close(fd);
            return fail(system_error_text(code));
        }
    }
    // Back to blocking mode, because the later reads and writes rely on the socket's own time-outs
    // to end a wait.
    fcntl(fd, F_SETFL, flags);
    return fd;
}

}  // namespace

// Frees what OpenSSL keeps for the calling thread, so it has to run on the thread that used TLS.
void release_thread_tls_state() { OPENSSL_thread_stop(); }

Result<std::vector<SocketAddress>> resolve(const std::string& host, unsigned short port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type avoids getting each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) return fail(gai_strerror(rc));
    std::vector<SocketAddress> addresses;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        SocketAddress address;
        // The entries are copied because the resolver's list is freed below; their order is kept
        // and is the order in which connect_first tries them.
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

Connection::~Connection() {
    // Only connections that take part in session resumption send close_notify here. After a
    // deadline cut, the BIO callback refuses that write.
    if (ssl_ != nullptr && sessions_ != nullptr) {
        // OpenSSL takes a TLS connection dropped without close_notify for a
        // cut one and will not resume its session; a failed send (a broken
        // connection) leaves it so.
        SigpipeGuard guard;
        (void)SSL_shutdown(ssl_);
        // Errors of a failed shutdown would otherwise stay in this thread's queue and be taken for
        // those of another connection.
        ERR_clear_error();
    }
    // SSL_free does not close a descriptor given through SSL_set_fd, so the socket is closed
    // separately.
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<Connection>> Connection::connect_first(const std::vector<SocketAddress>& addresses,
                                                              std::size_t max_attempts,
                                                              std::chrono::milliseconds timeout) {
    // This text remains only if nothing is tried; otherwise the error of the last attempt is
    // returned. Each attempt has the full time-out, so three attempts of 5 s may take 15 s.
    Error last("no address to connect to");
    for (std::size_t i = 0; i < addresses.size() && i < max_attempts; ++i) {
        auto fd = connect_with_timeout(addresses[i], timeout);
        if (fd) return std::unique_ptr<Connection>(new Connection(*fd));
        last = fd.error();
    }
    return fail(last);
}

Result<void> Connection::set_read_timeout(std::chrono::milliseconds timeout) {
    if (auto set = set_socket_timeout(fd_, SO_RCVTIMEO, timeout); !set) return set;
    // read_timeout_ is the wait asked for, socket_read_wait_ the one now set on the socket. They
    // differ only while a deadline has shortened the wait, and timed_out relies on that.
    read_timeout_ = socket_read_wait_ = timeout;
    return {};
}

Result<void> Connection::set_write_timeout(std::chrono::milliseconds timeout) {
    if (auto set = set_socket_timeout(fd_, SO_SNDTIMEO, timeout); !set) return set;
    write_timeout_ = socket_write_wait_ = timeout;
    return {};
}

void Connection::set_deadline(std::optional<Deadline> deadline) {
    // An empty value removes the deadline, but a connection already cut stays cut. If a socket
    // option below cannot be set, the recorded wait stays as it was, so it still tells what the
    // socket uses.
    deadline_ = deadline;
    // Waits cut short near an earlier deadline go back to their own length.
    if (socket_read_wait_ != read_timeout_ && set_socket_timeout(fd_, SO_RCVTIMEO, read_timeout_))
        socket_read_wait_ = read_timeout_;
    if (socket_write_wait_ != write_timeout_ && set_socket_timeout(fd_, SO_SNDTIMEO, write_timeout_))
        socket_write_wait_ = write_timeout_;
}

// A connection cut at its deadline stays cut: an answer may be half read or
// a command half sent, so nothing after it would be in step.
std::unexpected<IoError> Connection::deadline_failure() {
    // read_some and write_all test this flag before anything else, and within_deadline refuses
    // socket access under TLS because of it.
    cut_ = true;
    return io_fail(IoErrorKind::timed_out, std::string(kDeadlinePassedText));
}

// A socket wait that ended at the deadline rather than at its own time-out.
// A wait cut short to end at the deadline is the deadline's even when it
// ends a little before it by the steady clock: the kernel counts waits in
// ticks, and may end one within its last tick.
std::unexpected<IoError> Connection::timed_out(bool reading) {
    // With a time-out of 30 s and 2 s left, the socket wait was set to 2000 ms; if it ends after
    // 1999 ms, the differing values still show that it was the deadline's.
    const bool cut_short = reading ? socket_read_wait_ != read_timeout_ : socket_write_wait_ != write_timeout_;
    if (deadline_passed() || (deadline_ && cut_short)) return deadline_failure();
    return io_fail(IoErrorKind::timed_out, reading ? "read timed out" : "write timed out");
}

bool Connection::deadline_passed() const { return deadline_ && std::chrono::steady_clock::now() >= *deadline_; }

// Asked right before a socket call: says whether the call may start and shortens the socket's wait
// to the time left. False means cut or past the deadline.
bool Connection::within_deadline(bool reading) {
    if (cut_) return false;
    if (!deadline_) return true;
    const auto left = *deadline_ - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    const auto own = reading ? read_timeout_ : write_timeout_;
    // Rounded up, because 0.4 ms rounded down would become 0 and the socket would wait without
    // limit.
    auto wanted = std::chrono::ceil<std::chrono::milliseconds>(left);
    // The shorter of the two waits counts; an own time-out of 0 means none and sets no bound. With
    // 30,000 ms of its own and 1,200.3 ms left, the wait becomes 1,201 ms.
    if (own.count() > 0 && own < wanted) wanted = own;
    auto& applied = reading ? socket_read_wait_ : socket_write_wait_;
    // The system call is skipped while the wait is unchanged, and the new value is recorded only
    // when setting it worked.
    if (wanted != applied && set_socket_timeout(fd_, reading ? SO_RCVTIMEO : SO_SNDTIMEO, wanted)) applied = wanted;
    return true;
}

bool Connection::watch_deadline(SSL* ssl) {
    BIO* socket = SSL_get_rbio(ssl);  // SSL_set_fd made one BIO for both ways
    if (socket == nullptr) return false;
    BIO_set_callback_ex(socket, &Connection::on_socket_io);
    // The BIO keeps this bare pointer, so the Connection must stay at its address as long as the
    // SSL object lives.
    BIO_set_callback_arg(socket, reinterpret_cast<char*>(this));
    return true;
}

// Called by OpenSSL around each read and write of the socket under TLS; a
// negative answer before the call refuses it.
long Connection::on_socket_io(BIO* bio, int operation, const char*, std::size_t, int, long, int result,
                              std::size_t*) {
    // The callback also runs after each operation and for other kinds of operation; those pass
    // with their result untouched.
    if ((operation & BIO_CB_RETURN) != 0 || (operation != BIO_CB_READ && operation != BIO_CB_WRITE)) return result;
    auto* self = reinterpret_cast<Connection*>(BIO_get_callback_arg(bio));
    if (self == nullptr || self->within_deadline(operation == BIO_CB_READ)) return result;
    // The socket is not touched and the TLS call fails; its caller then finds the deadline passed.
    return -1;
}

Result<TlsContext> TlsContext::client() {
    ERR_clear_error();
    SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
    if (raw == nullptr) return fail(openssl_error_text("cannot create the TLS context"));
    TlsContext context;
    // Owned from here on, so the error return below frees the context.
    context.context_ = std::shared_ptr<SSL_CTX>(raw, SSL_CTX_free);
    // The default paths follow SSL_CERT_FILE and SSL_CERT_DIR, the same variables
    // TlsSessionCache::key_for puts into its key.
    if (SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION) != 1 || SSL_CTX_set_default_verify_paths(raw) != 1)
        return fail(openssl_error_text("cannot configure the TLS context"));
    // With this mode a client handshake fails when the server's certificate does not verify.
    SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_purpose(raw, X509_PURPOSE_SSL_SERVER);
    return context;
}

// Runs the handshake on the connected socket. ssl_ is set only on success; on every failure the
// local SSL object is freed and ssl_ stays as it was.
Result<void> Connection::start_tls(const TlsContext& context, const std::string& host) {
    ERR_clear_error();
    SSL* ssl = SSL_new(context.native());
    if (ssl == nullptr) return fail(openssl_error_text("cannot create the TLS session"));
    bool ip = is_ip_literal(host);
    // The expected identity is set before the handshake, since verification checks it there: an
    // address for a literal, else the host name, which is also sent to the server.
    bool configured = SSL_set_fd(ssl, fd_) == 1 && watch_deadline(ssl) &&
                      (ip ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1
                          : SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1);
    if (configured && sessions_ != nullptr) {
        // on_new_session finds its connection through this pointer, so it must be set before the
        // handshake can deliver a session.
        SSL_set_app_data(ssl, this);
        if (SSL_SESSION* earlier = sessions_->take(session_key_)) {
            // SSL_set_session takes a reference of its own, so the one from the cache is freed in
            // either case. A session no longer resumable is dropped and a full handshake follows.
            if (SSL_SESSION_is_resumable(earlier) == 1) configured = SSL_set_session(ssl, earlier) == 1;
            SSL_SESSION_free(earlier);
        }
    }
    if (!configured) {
        SSL_free(ssl);
        return fail(openssl_error_text("cannot configure the TLS session"));
    }
    if (SSL_connect(ssl) != 1) {
        // Both the verify result and the error text are read before SSL_free. A certificate
        // problem is named first, as it explains the failure best.
        long verify = SSL_get_verify_result(ssl);
        std::string text = verify != X509_V_OK ? std::string("certificate verify failed: ") +
                                                     X509_verify_cert_error_string(verify)
                           : deadline_passed() ? std::string(kDeadlinePassedText)
                                               : openssl_error_text("TLS handshake failed");
        SSL_free(ssl);
        return fail(text);
    }
    ssl_ = ssl;
    return {};
}

Result<void> Connection::start_resumable_tls(const TlsContext& context, const std::string& host,
                                             TlsSessionCache& sessions, std::string key) {
    // Set before start_tls, which looks for an earlier session under this key. The cache must
    // outlive the connection, whose callback uses it.
    sessions_ = &sessions;
    session_key_ = std::move(key);
    // The program keeps the sessions itself, only through on_new_session.
    SSL_CTX_set_session_cache_mode(context.native(), SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    // The callback is set on the shared context and so also runs for connections made by plain
    // start_tls; these carry no app data and are turned away there.
    SSL_CTX_sess_set_new_cb(context.native(), &Connection::on_new_session);
    return start_tls(context, host);
}

int Connection::on_new_session(SSL* ssl, SSL_SESSION* session) {
    auto* connection = static_cast<Connection*>(SSL_get_app_data(ssl));
    // Only a session whose peer was verified is worth resuming.
    if (connection == nullptr || connection->sessions_ == nullptr || SSL_get_verify_result(ssl) != X509_V_OK) return 0;
    // A server may send several sessions, some only during later reads; keep replaces the earlier
    // one, so the latest stays.
    connection->sessions_->keep(connection->session_key_, session);
    return 1;  // the cache holds the reference now
}

bool Connection::resumed() const { return ssl_ != nullptr && SSL_session_reused(ssl_) == 1; }

// Returns at least one byte for a non-zero capacity, or an error; the end of the stream is the
// error kind closed, not a count of 0.
IoResult<std::size_t> Connection::read_some(char* buffer, std::size_t capacity) {
    if (cut_) return deadline_failure();
    // A recv of zero bytes also returns 0 and would be taken for a closed connection.
    if (capacity == 0) return std::size_t{0};
    if (ssl_ == nullptr) {
        for (;;) {
            // Asked again on each round, so a wait interrupted by a signal resumes with only the
            // time left until the deadline.
            if (!within_deadline(true)) return deadline_failure();
            ssize_t got = ::recv(fd_, buffer, capacity, 0);
            if (got > 0) return static_cast<std::size_t>(got);
            if (got == 0) return io_fail(IoErrorKind::closed, "connection closed by the server");
            if (errno == EINTR) continue;
            // On a blocking socket this means that the receive time-out ran out.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return timed_out(true);
            return io_fail(IoErrorKind::other, system_error_text(errno));
        }
    }
    SigpipeGuard guard;  // SSL_read may write too (alerts, key updates)
    ERR_clear_error();
    // SSL_read takes an int, so one call asks for 1 GiB at most.
    int want = capacity > 1 << 30 ? 1 << 30 : static_cast<int>(capacity);
    for (;;) {
        // Cleared so that a value found afterwards stems from this call; the tests below depend on
        // it.
        errno = 0;
        int got = SSL_read(ssl_, buffer, want);
        if (got > 0) return static_cast<std::size_t>(got);
        int code = SSL_get_error(ssl_, got);
        if (code == SSL_ERROR_ZERO_RETURN) return io_fail(IoErrorKind::closed, "connection closed by the server");
        if (code == SSL_ERROR_SYSCALL && errno == EINTR) continue;
        if ((code == SSL_ERROR_SYSCALL || code == SSL_ERROR_WANT_READ) && (errno == EAGAIN || errno == EWOULDBLOCK))
            return timed_out(true);
        // Asked before the end-of-stream test: a read refused by on_socket_io can leave errno at
        // 0, which would look like a closed connection.
        if (deadline_passed()) return deadline_failure();
        // A peer that drops the connection without close_notify shows up either as this error or
        // as a system error with errno 0; both are reported as closed.
        bool unexpected_eof = code == SSL_ERROR_SSL &&
                              ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
        if ((code == SSL_ERROR_SYSCALL && errno == 0) || unexpected_eof) {
            ERR_clear_error();
            return io_fail(IoErrorKind::closed, "connection closed by the server");
        }
        return io_fail(IoErrorKind::other, openssl_error_text(errno != 0 ? system_error_text(errno) : "TLS read failed"));
    }
}

// Sends everything or returns an error, in which case an unknown share of the bytes may already be
// with the peer.
IoResult<void> Connection::write_all(std::string_view bytes) {
    if (cut_) return deadline_failure();
    SigpipeGuard guard;
    while (!bytes.empty()) {
        // At most 1 MiB per call, which also keeps the length within the int SSL_write takes.
        std::size_t chunk = bytes.size() > 1 << 20 ? 1 << 20 : bytes.size();
        if (ssl_ == nullptr) {
            if (!within_deadline(false)) return deadline_failure();
            ssize_t sent = ::send(fd_, bytes.data(), chunk, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return timed_out(false);
                return io_fail(IoErrorKind::other, system_error_text(errno));
            }
            // send may accept less than the chunk; the rest goes out in the next round.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        ERR_clear_error();
        errno = 0;
        int sent = SSL_write(ssl_, bytes.data(), static_cast<int>(chunk));
        if (sent <= 0) {
            int code = SSL_get_error(ssl_, sent);
            // bytes is unchanged here, so the retry passes the same buffer and length, as OpenSSL
            // requires after an unfinished write.
            if (code == SSL_ERROR_SYSCALL && errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return timed_out(false);
            if (deadline_passed()) return deadline_failure();
            return io_fail(IoErrorKind::other, openssl_error_text(errno != 0 ? system_error_text(errno) : "TLS write failed"));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

void Connection::shutdown() {
    // Ends traffic both ways but leaves the descriptor open, so a blocked recv returns while the
    // destructor remains the one to close it.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

IoResult<void> BufferedReader::fill() {
    // Both readers call this with an empty buffer. Without the rewind, a buffer used to its end
    // would leave a capacity of 0, read_some would return 0 bytes and their loops would not
    // advance.
    if (start_ == end_) start_ = end_ = 0;
    auto got = connection_.read_some(buffer_ + end_, sizeof buffer_ - end_);
    if (!got) return std::unexpected(got.error());
    end_ += *got;
    return {};
}

// Returns the line with its '\n', or max_bytes bytes without one when the line is longer. With a
// limit of 5, "HELLO\n" gives "HELLO", and the next call gives "\n". Callers must check the last
// character. If a read fails, the bytes gathered so far are lost.
IoResult<std::string> BufferedReader::read_line(std::size_t max_bytes) {
    std::string line;
    while (line.size() < max_bytes) {
        if (start_ == end_) {
            if (auto filled = fill(); !filled) return std::unexpected(filled.error());
        }
        std::size_t room = max_bytes - line.size();
        std::size_t available = end_ - start_;
        std::size_t take = available < room ? available : room;
        const char* begin = buffer_ + start_;
        // Searches only the part that still fits the limit; what follows the newline stays in the
        // buffer for the next call.
        const void* newline = std::memchr(begin, '\n', take);
        if (newline != nullptr) take = static_cast<std::size_t>(static_cast<const char*>(newline) - begin) + 1;
        line.append(begin, take);
        start_ += take;
        if (newline != nullptr) break;
    }
    return line;
}

IoResult<std::string> BufferedReader::read_exact(std::size_t count) {
    std::string bytes;
    // Reserves 1 MiB at most, so a large announced count takes memory only as the data arrives.
    bytes.reserve(count < (1u << 20) ? count : (1u << 20));
    while (bytes.size() < count) {
        if (start_ == end_) {
            if (auto filled = fill(); !filled) return std::unexpected(filled.error());
        }
        std::size_t take = end_ - start_;
        // Bytes beyond the count stay buffered, so read_line and read_exact can be mixed freely. A
        // count of 0 reads nothing.
        if (take > count - bytes.size()) take = count - bytes.size();
        bytes.append(buffer_ + start_, take);
        start_ += take;
    }
    return bytes;
}

}  // namespace quillery::net
