// Secrets held in memory: their bytes are overwritten with zeros before the
// memory is released or reused, and a secret is never copied implicitly.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quillery {

// Overwrites the string's whole buffer (its capacity, not only its size: a
// short text lives inside the string object itself and stays there after a
// move), then empties the string.
void wipe_bytes(std::string& text);

// A text wiped when it goes out of scope.
struct WipedText {
    std::string text;
    ~WipedText() { wipe_bytes(text); }
};

// Wipes a buffer owned elsewhere once the scope that used it ends.
struct WipeOnExit {
    std::string& text;
    ~WipeOnExit() { wipe_bytes(text); }
};

class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) : text_(text) {}
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;
    SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { wipe_bytes(other.text_); }
    SecretString& operator=(SecretString&& other) noexcept {
        if (this == &other) return *this;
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
