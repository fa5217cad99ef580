/*
 * Turns image bytes of any kind into one display form: SVG goes through the rasterizer, everything
 * else through the raster decoder, and the pixels are encoded anew as PNG.
 */
#include "images/image_decoding.h"
#include "images/svg_rasterizing.h"

#include <QCryptographicHash>

#include <cstring>

namespace quillery {

std::shared_ptr<const DisplayImage> decode_image(ImageKind kind, std::string_view bytes, PixelBudget& budget) {
    if (bytes.size() > kMaxImageBytes) return nullptr;
    const auto rgba = kind == ImageKind::Svg ? svg_to_rgba(bytes, kDisplaySvgTarget, budget)
                                             : decode_raster_image(bytes, budget);
    if (!rgba) return nullptr;
    auto png = encode_png(*rgba);
    if (!png) return nullptr;
    const QByteArray digest = QCryptographicHash::hash(*png, QCryptographicHash::Sha256);
    // The id is the first eight digest bytes in host byte order, so equal PNG bytes give equal
    // ids.
    uint64_t id = 0;
    std::memcpy(&id, digest.constData(), sizeof id);
    return std::make_shared<const DisplayImage>(DisplayImage{ImageKind::Png, std::move(*png), id});
}

}  // namespace quillery
