/*
 * Provides the steps for checking a package signature: strict base64 decoding, building the signed
 * text, and Ed25519 verification with OpenSSL. Decoded keys and signatures travel as raw bytes in
 * strings.
 */
#include "updates/update_signature.h"

#include "mail_html/mail_images.h"

#include <openssl/evp.h>

#include <fmt/format.h>

#include <memory>

namespace quillery {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<std::string> decode_canonical_base64(std::string_view text) {
    // Whole groups with exactly the padding the data needs; the decoder
    // refuses every other byte and set unused bits.
    if (text.size() % 4 != 0) return std::nullopt;
    // Length without the trailing padding: "abc=" gives 3 and goes on to the decoder, while "a==="
    // gives 1 and is refused for its three signs.
    const std::size_t data = text.find_last_not_of('=') == std::string_view::npos ? 0 : text.find_last_not_of('=') + 1;
    if (text.size() - data > 2) return std::nullopt;
    return decode_base64(text);
}

std::string update_signed_text(std::string_view version, std::uint64_t size, std::string_view sha256_lower) {
    // Signatures cover these exact bytes, so any change to order, line feeds or number format
    // makes existing ones fail.
    return fmt::format("quillery-update:v1\nwindows\n{}\n{}\n{}\n", version, size, sha256_lower);
}

bool verify_ed25519(std::string_view public_key, std::string_view signature, std::string_view message) {
    if (public_key.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(public_key.data()), public_key.size()));
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest type must be null and the message is verified in
    // a single call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Failure may be zero or negative, so only 1 counts as verified.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace quillery
