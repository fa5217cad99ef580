/*
 * Picks gigabytes from one thousand million bytes up and megabytes below, rounds, then adapts the
 * decimal sign to the language.
 */
#include "ai_model/byte_size.h"

#include <fmt/format.h>

#include <algorithm>

namespace quillery {

std::string format_byte_size(std::uint64_t bytes, std::string_view language) {
    const bool gigabytes = bytes >= 1'000'000'000ULL;
    const double value = static_cast<double>(bytes) / (gigabytes ? 1e9 : 1e6);
    // 2'460'000'000 bytes give "2.5"; from 100 GB up the decimal is dropped.
    std::string number = gigabytes && value < 100 ? fmt::format("{:.1f}", value) : fmt::format("{:.0f}", value);
    // 2'000'000'000 bytes read "2 GB", not "2.0 GB".
    if (number.ends_with(".0")) number.resize(number.size() - 2);
    if (language != "en" && language != "ja" && language != "zh-Hans") std::ranges::replace(number, '.', ',');
    return number + (gigabytes ? " GB" : " MB");
}

}  // namespace quillery
