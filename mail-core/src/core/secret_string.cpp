#include "core/secret_string.h"

#include <openssl/crypto.h>

namespace quillery {

void wipe_bytes(std::string& text) {
    // Growing to the capacity never reallocates, and makes every byte of the
    // buffer part of the string, so the cleanse may write all of them.
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace quillery
