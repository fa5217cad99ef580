// Filling "%@", "%lld", "%1$@" and the other printf-like placeholders of the
// translated texts with their arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// One displayable argument, held as its ordinary display text.
class DisplayArg {
public:
    DisplayArg(std::string_view text) : text_(text) {}
    DisplayArg(const std::string& text) : text_(text) {}
    DisplayArg(const char* text) : text_(text) {}
    DisplayArg(std::int64_t value) : text_(std::to_string(value)) {}
    DisplayArg(int value) : text_(std::to_string(value)) {}
    DisplayArg(unsigned value) : text_(std::to_string(value)) {}
    DisplayArg(std::uint64_t value) : text_(std::to_string(value)) {}
    DisplayArg(double value);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Never fails: a missing argument drops its placeholder, surplus arguments
// are ignored, and an unrecognised placeholder is written back as it came.
std::string format_placeholders(std::string_view text, const std::vector<DisplayArg>& args);

}  // namespace quillery
