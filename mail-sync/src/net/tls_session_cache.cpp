/*
 * Holds at most one TLS session per key behind a mutex and owns a reference to it until take hands
 * it out, keep replaces it or the destructor frees it.
 */
#include "net/tls_session_cache.h"

#include <cstdlib>

#include <openssl/ssl.h>

namespace quillery::net {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

TlsSessionCache& TlsSessionCache::shared() {
    static TlsSessionCache cache;
    return cache;
}

TlsSessionCache::~TlsSessionCache() {
    for (auto& [key, session] : sessions_) SSL_SESSION_free(session);
}

std::string TlsSessionCache::key_for(const std::string& host, unsigned short port, std::string_view user) {
    // A change of trusted certificates must never be skipped by resuming a
    // session verified under the old ones.
    std::string key = host;
    // The line breaks keep the fields apart; without them host "a1" with port 2 and host "a" with
    // port 12 would share a key.
    key.append("\n").append(std::to_string(port)).append("\n").append(user);
    return key.append("\n").append(environment("SSL_CERT_FILE")).append("\n").append(environment("SSL_CERT_DIR"));
}

SSL_SESSION* TlsSessionCache::take(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(key);
    if (found == sessions_.end()) return nullptr;
    SSL_SESSION* session = found->second;
    // Erased but not freed: the cache's reference passes to the caller.
    sessions_.erase(found);
    return session;
}

void TlsSessionCache::keep(const std::string& key, SSL_SESSION* session) {
    std::lock_guard lock(mutex_);
    auto [slot, added] = sessions_.try_emplace(key, session);
    if (added) return;
    SSL_SESSION_free(slot->second);
    slot->second = session;
}

}  // namespace quillery::net
