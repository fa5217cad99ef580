/*
 * Zeroes a string before clearing it, through a call compilers don't drop.
 */
#include "credentials/secret_string.h"

#include <openssl/crypto.h>

namespace quillery {

void wipe_bytes(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace quillery
