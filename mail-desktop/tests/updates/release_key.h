// A release key pair made at test time, to sign package descriptions the way
// the release process does.
#pragma once

#include <string>
#include <string_view>

namespace quillery::test {

std::string to_base64(std::string_view bytes);
std::string from_hex(std::string_view hex);
std::string sha256_hex(std::string_view bytes);

class ReleaseKey {
public:
    ReleaseKey();
    ReleaseKey(const ReleaseKey&) = delete;
    ReleaseKey& operator=(const ReleaseKey&) = delete;
    ~ReleaseKey();

    std::string public_base64() const;
    std::string sign(std::string_view message) const;  // raw 64 bytes
    std::string sign_base64(std::string_view message) const { return to_base64(sign(message)); }

private:
    void* key_;  // EVP_PKEY
};

}  // namespace quillery::test
