#pragma once

#include "qui/style.h"

#include <QString>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace qui {

// A cheap 64-bit digest of the values fed to it, for telling
// whether what a cached layout, shape or picture was made from has changed.
class Fingerprint {
public:
    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    Fingerprint& add(T value) {
        if constexpr (std::is_floating_point_v<T>) return mix(std::bit_cast<std::uint64_t>(static_cast<double>(value)));
        else return mix(static_cast<std::uint64_t>(value));
    }
    template <class T>
    Fingerprint& add(const std::optional<T>& value) {
        add(value.has_value());
        if (value) add(*value);
        return *this;
    }
    Fingerprint& add(const QString& text);
    Fingerprint& add(const Hsla& color);
    Fingerprint& add(const Length& length);
    Fingerprint& add(const LineHeight& line_height);
    Fingerprint& add(const TextStyle& style);
    Fingerprint& add(const ResolvedTextStyle& style);
    std::uint64_t value() const { return hash_; }

private:
    Fingerprint& mix(std::uint64_t v) {
        hash_ = (hash_ ^ v) * 0x9e3779b97f4a7c15ull;
        hash_ ^= hash_ >> 29;
        return *this;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace qui
