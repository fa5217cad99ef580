// Pictures for the sender-icon tests: a deterministic colour pattern with a
// varying alpha, encoded in any format Qt writes.
#pragma once

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

#include "images/image_decoding.h"

namespace quillery::testing {

// The application object is never deleted and so lasts until the process ends. argc and argv are
// static because Qt keeps referring to them after the constructor returns.
inline void ensure_qt_app() {
    static int argc = 1;
    static char name[] = "sender_icon_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

inline RgbaImage pattern_image(uint32_t width, uint32_t height, bool with_alpha) {
    RgbaImage image{width, height, std::vector<uint8_t>(std::size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &image.pixels[(std::size_t(y) * width + x) * 4];
            // The max guards a one-pixel side, where width - 1 would be a division by zero. Red
            // runs from 0 at the left to 255 at the right edge.
            pixel[0] = uint8_t((x * 255) / std::max(1u, width - 1));
            pixel[1] = uint8_t((y * 255) / std::max(1u, height - 1));
            pixel[2] = uint8_t(((x / 4 + y / 4) % 2) * 200 + 30);
            // Alpha falls from 255 in the first corner to 55 in the opposite one, so no pixel is
            // fully transparent.
            pixel[3] = with_alpha ? uint8_t(255 - ((x + y) * 200) / std::max(1u, width + height - 2)) : uint8_t(255);
        }
    }
    return image;
}

inline std::string png_bytes(const RgbaImage& image) {
    const auto png = encode_png(image);
    EXPECT_TRUE(png);
    return png ? png->toStdString() : std::string();
}

inline std::string picture_bytes(uint32_t width, uint32_t height, const char* format = "png") {
    const RgbaImage image = pattern_image(width, height, false);
    // The QImage borrows the pixels without copying them, so the pattern image has to outlive the
    // save.
    const QImage view(image.pixels.data(), int(width), int(height), qsizetype(width) * 4, QImage::Format_RGBA8888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(view.save(&buffer, format));
    return bytes.toStdString();
}

inline std::optional<RgbaImage> decoded(std::string_view bytes) {
    // A fresh budget for each call keeps earlier decodes from counting against this one.
    PixelBudget budget;
    return decode_raster_image(bytes, budget);
}

}  // namespace quillery::testing
