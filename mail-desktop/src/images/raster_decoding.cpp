/*
 * Converts between encoded raster images and packed RGBA pixels. Decoding finds the format from
 * the content, checks the announced size and charges the budget, and only then lets the reader
 * decode. Encoding goes the other way and is also used to hand pictures embedded in an SVG to the
 * renderer.
 */
#include "images/image_decoding.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>
#include <mutex>

namespace quillery {

namespace {

// Matches the pixel limit: 4096 x 4096 pixels of 4 bytes are exactly 64 MiB.
constexpr int kDecoderAllocationMiB = 64;

RgbaImage to_rgba(const QImage& decoded) {
    const QImage straight = decoded.convertToFormat(QImage::Format_RGBA8888);
    RgbaImage image{uint32_t(straight.width()), uint32_t(straight.height()), {}};
    const size_t row_bytes = size_t(image.width) * 4;
    image.pixels.resize(row_bytes * image.height);
    // Row by row, because a QImage may have its own stride while the result is packed at width *
    // 4.
    for (uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(image.pixels.data() + y * row_bytes, straight.constScanLine(int(y)), row_bytes);
    }
    return image;
}

}  // namespace

std::optional<RgbaImage> decode_raster_image(std::string_view bytes, PixelBudget& budget) {
    if (bytes.size() > kMaxImageBytes) return std::nullopt;
    static std::once_flag limit_set;
    std::call_once(limit_set, [] { QImageReader::setAllocationLimit(kDecoderAllocationMiB); });

    // Borrows the caller's bytes without a copy, so they must outlive the reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    // SVG is refused here because Qt's image reader would render it without the limits of
    // parse_svg.
    if (format.isEmpty() || format == "svg" || format == "svgz") return std::nullopt;

    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(true);
    // The size is asked before any pixel is decoded; a format that cannot report it is refused.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (uint32_t(size.width()) > kMaxRasterSide || uint32_t(size.height()) > kMaxRasterSide) {
        return std::nullopt;
    }
    const uint64_t pixels = uint64_t(size.width()) * uint64_t(size.height());
    // Charged before the read, and not given back when the read fails.
    if (pixels > kMaxImagePixels || !budget.charge(pixels)) return std::nullopt;

    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return std::nullopt;
    return to_rgba(decoded);
}

std::optional<QByteArray> encode_png(const RgbaImage& image) {
    if (image.width == 0 || image.height == 0) return std::nullopt;
    // The view borrows the pixel vector, which must hold width * height * 4 bytes.
    const QImage view(image.pixels.data(), int(image.width), int(image.height),
                      qsizetype(image.width) * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(view)) return std::nullopt;
    return png;
}

}  // namespace quillery
