/*
 * Recognises a bullet or a short number at the start of a line, and works out the marker the next
 * item would carry.
 */
#include "rich/list_marker.h"

namespace quillery {

namespace {

constexpr std::size_t max_number_digits = 3;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<ListMarker> list_marker(std::string_view line) {
    if (line.starts_with(bullet_marker))
        return ListMarker{ListKind::Bullet, bullet_marker.size(), 0, std::string(bullet_marker)};
    std::size_t digits = 0;
    unsigned number = 0;
    // The loop may take a fourth digit, so "1234. " stops with `digits` at 4 and is refused below.
    while (digits < line.size() && digits <= max_number_digits && is_ascii_digit(line[digits])) {
        number = number * 10 + static_cast<unsigned>(line[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits > max_number_digits || !line.substr(digits).starts_with(". ")) return std::nullopt;
    return ListMarker{ListKind::Number, digits + 2, number, std::to_string(number + 1) + ". "};
}

}  // namespace quillery
