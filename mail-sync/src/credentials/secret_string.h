// A password held in memory: its bytes are overwritten with zeros before the
// memory is released, and it is never copied implicitly.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quillery {

void wipe_bytes(std::string& text);

class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) : text_(text) {}
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;
    SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { wipe_bytes(other.text_); }
    SecretString& operator=(SecretString&& other) noexcept {
        wipe_bytes(text_);
        text_ = std::move(other.text_);
        wipe_bytes(other.text_);
        return *this;
    }
    ~SecretString() { wipe_bytes(text_); }

    std::string_view view() const { return text_; }

private:
    std::string text_;
};

}  // namespace quillery
