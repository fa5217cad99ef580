/*
 * Converts between hue, saturation, lightness and alpha floats and QColor, and unpacks hex colours
 * by way of QColor.
 */
#include "qui/color.h"

#include <algorithm>

namespace qui {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

QColor Hsla::to_qcolor() const {
    // The cast drops whole turns: 1.25 becomes 0.25, while -0.25 stays negative until 1 is added
    // below, giving 0.75.
    float hue = h - static_cast<float>(static_cast<int>(h));
    if (hue < 0) hue += 1.0f;
    return QColor::fromHslF(hue, clamp01(s), clamp01(l), clamp01(a));
}

Hsla Hsla::from_qcolor(const QColor& c) {
    const QColor hsl = c.toHsl();
    float hue = hsl.hslHueF();
    if (hue < 0) hue = 0;  // achromatic colours report -1
    return {hue, hsl.hslSaturationF(), hsl.lightnessF(), hsl.alphaF()};
}

Hsla rgb(std::uint32_t hex) {
    return Hsla::from_qcolor(QColor::fromRgb((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff));
}

Hsla rgba(std::uint32_t hex) {
    return Hsla::from_qcolor(QColor::fromRgb((hex >> 24) & 0xff, (hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff));
}

}  // namespace qui
