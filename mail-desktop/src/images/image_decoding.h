// Decoding of untrusted images (remote and inline mail pictures, sender
// icons) for display. Every step is size-limited and all decodes of one
// document draw on one PixelBudget; any failure yields nothing.
#pragma once

#include "images/pixel_budget.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quillery {

inline constexpr size_t kMaxImageBytes = 15'728'640;
inline constexpr uint32_t kMaxRasterSide = 4096;
inline constexpr uint64_t kMaxImagePixels = 16'777'216;
inline constexpr uint32_t kDisplaySvgTarget = 2048;

// 8-bit RGBA, rows from the top, straight alpha.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The caller's guess of the format; only SVG versus the rest matters, raster
// formats are recognised from the content.
enum class ImageKind { Png, Jpeg, WebP, Gif, Svg, Bmp, Tiff, Ico, Pnm };

// A decoded image ready for the UI framework: always PNG bytes produced here,
// identified by a hash of those bytes.
struct DisplayImage {
    ImageKind format = ImageKind::Png;
    QByteArray bytes;
    uint64_t id = 0;
};

std::optional<RgbaImage> decode_raster_image(std::string_view bytes, PixelBudget& budget);

std::shared_ptr<const DisplayImage> decode_image(ImageKind kind, std::string_view bytes,
                                                 PixelBudget& budget);

// PNG bytes of an RGBA image, or nothing if encoding fails.
std::optional<QByteArray> encode_png(const RgbaImage& image);

}  // namespace quillery
