#pragma once

#include <QColor>
#include <cstdint>

namespace qui {

// A colour as hue, saturation, lightness and alpha, each in 0..1.
struct Hsla {
    float h = 0, s = 0, l = 0, a = 0;

    QColor to_qcolor() const;
    bool is_transparent() const { return a <= 0.0f; }
    // The same colour with its alpha multiplied by k.
    Hsla alpha_mul(float k) const { return {h, s, l, a * k}; }
    Hsla with_alpha(float alpha) const { return {h, s, l, alpha}; }
    bool operator==(const Hsla&) const = default;

    static Hsla from_qcolor(const QColor& c);
};

inline Hsla hsla(float h, float s, float l, float a) { return {h, s, l, a}; }
// From 0xRRGGBB.
Hsla rgb(std::uint32_t hex);
// From 0xRRGGBBAA.
Hsla rgba(std::uint32_t hex);
inline Hsla white() { return {0, 0, 1, 1}; }
inline Hsla black() { return {0, 0, 0, 1}; }
inline Hsla transparent() { return {0, 0, 0, 0}; }

}  // namespace qui
