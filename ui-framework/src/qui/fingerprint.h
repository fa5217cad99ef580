#pragma once

#include "qui/style.h"

#include <QHashFunctions>
#include <QString>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace qui {

// A cheap 64-bit digest of the values fed to it, for telling
// whether what a cached layout, shape or picture was made from has changed.
// Every frame feeds it each element's style, so the whole of it is inline.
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
    Fingerprint& add(const QString& text) { return add(text.size()).add(qHash(text)); }
    // The bytes of a text, eight at a time.
    Fingerprint& add(std::string_view bytes) {
        add(bytes.size());
        std::uint64_t word = 0;
        std::size_t filled = 0;
        for (char c : bytes) {
            word = (word << 8) | static_cast<unsigned char>(c);
            if (++filled == 8) {
                mix(word);
                word = 0;
                filled = 0;
            }
        }
        return filled ? mix(word) : *this;
    }
    Fingerprint& add(const Hsla& c) { return add(c.h).add(c.s).add(c.l).add(c.a); }
    Fingerprint& add(const Length& length) { return add(length.kind).add(length.value); }
    Fingerprint& add(const LineHeight& h) { return add(h.is_factor()).add(h.value()); }
    Fingerprint& add(const TextStyle& s) {
        add(s.color).add(s.font_family).add(s.font_size).add(s.font_weight).add(s.italic).add(s.underline);
        add(s.strikethrough).add(s.background).add(s.line_height).add(s.white_space).add(s.overflow);
        return add(s.line_clamp).add(s.align);
    }
    Fingerprint& add(const ResolvedTextStyle& s) {
        add(s.color).add(s.font_family).add(s.font_size).add(s.font_weight).add(s.italic).add(s.underline);
        add(s.strikethrough).add(s.background).add(s.line_height).add(s.white_space).add(s.overflow);
        return add(s.line_clamp).add(s.align);
    }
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
