// TLS sessions kept for resumption, so the fresh connection each operation
// opens to a server skips the full handshake. A session is kept only from a
// handshake that verified the peer, under a key naming the server, the
// user and the trust settings it was verified with; each is offered once.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include <openssl/ssl.h>

namespace quillery::net {

class TlsSessionCache {
public:
    // The one cache of the program.
    static TlsSessionCache& shared();

    TlsSessionCache() = default;
    TlsSessionCache(const TlsSessionCache&) = delete;
    TlsSessionCache& operator=(const TlsSessionCache&) = delete;
    ~TlsSessionCache();

    // The key for a server and user under the trust settings now in force.
    static std::string key_for(const std::string& host, unsigned short port, std::string_view user);

    // The session kept under the key, handed over to the caller (who frees
    // it), or nullptr.
    SSL_SESSION* take(const std::string& key);
    // Keeps the session (taking over the caller's reference), replacing one
    // kept before under the key.
    void keep(const std::string& key, SSL_SESSION* session);

private:
    std::mutex mutex_;
    std::map<std::string, SSL_SESSION*> sessions_;
};

}  // namespace quillery::net
