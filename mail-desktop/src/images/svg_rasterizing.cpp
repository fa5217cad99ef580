/*
 * Takes SVG bytes through parsing, reference check, rewriting, cost check and painting, and
 * returns straight-alpha pixels. Embedded pictures and the final canvas draw on the same budget.
 * The rewriting must come before the cost check, which looks up elements by the ids it assigns.
 */
#include "images/svg_rasterizing.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillery {

std::optional<QByteArray> decode_embedded_image(const QByteArray& data, PixelBudget& budget) {
    const auto image = decode_raster_image(std::string_view(data.constData(), size_t(data.size())), budget);
    if (!image) return std::nullopt;
    return encode_png(*image);
}

void unpremultiply_rgba(std::vector<uint8_t>& pixels) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const uint32_t alpha = pixels[i + 3];
        // Opaque pixels are the same in both forms.
        if (alpha == 255) continue;
        for (size_t c = 0; c < 3; ++c) {
            // Rounds to nearest: 64 at alpha 128 becomes 64 * 255 / 128 + 0.5 = 128. Alpha 0 is
            // handled apart to avoid dividing by zero, and the clamp catches a channel larger than
            // its alpha.
            pixels[i + c] = alpha == 0 ? 0
                                       : uint8_t(std::clamp(pixels[i + c] * 255.0 / alpha + 0.5, 0.0, 255.0));
        }
    }
}

std::optional<RgbaImage> svg_to_rgba(std::string_view bytes, uint32_t target, PixelBudget& budget) {
    auto document = parse_svg(bytes);
    if (!document || !references_are_bounded(*document)) return std::nullopt;
    const QByteArray renderable = write_renderable_svg(
        *document, [&budget](const QByteArray& data) { return decode_embedded_image(data, budget); });
    QSvgRenderer renderer(renderable);
    if (!renderer.isValid()) return std::nullopt;

    const QSize document_size = renderer.defaultSize();
    if (document_size.isEmpty()) return std::nullopt;
    target = std::clamp<uint32_t>(target, 1, kMaxRasterSide);
    // A 4096 x 1000 document with target 2048 gets scale 0.5 and a canvas of 2048 x 500; one
    // already small enough keeps scale 1.
    const double scale = std::min(1.0, double(target) / std::max(document_size.width(), document_size.height()));
    const auto side = [scale](int length) { return std::max<uint32_t>(1, uint32_t(std::ceil(length * scale))); };
    const uint32_t width = side(document_size.width());
    const uint32_t height = side(document_size.height());
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels > kMaxImagePixels) return std::nullopt;
    if (!within_render_cost(*document, renderer, width, height, scale)) return std::nullopt;
    // Charged after the other checks, so a document refused by them pays only for its embedded
    // pictures.
    if (!budget.charge(pixels)) return std::nullopt;

    QImage canvas(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // Paints into the exact scaled size, not the rounded-up canvas, which keeps the
        // proportions.
        renderer.render(&painter, QRectF(0, 0, document_size.width() * scale, document_size.height() * scale));
    }
    RgbaImage image{width, height, std::vector<uint8_t>(size_t(pixels) * 4)};
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(image.pixels.data() + size_t(y) * width * 4, canvas.constScanLine(int(y)), size_t(width) * 4);
    }
    unpremultiply_rgba(image.pixels);
    return image;
}

std::optional<RgbaImage> rasterize_svg(std::string_view bytes, uint32_t target) {
    PixelBudget budget;
    return svg_to_rgba(bytes, target, budget);
}

}  // namespace quillery
