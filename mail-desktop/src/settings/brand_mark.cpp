/*
 * Draws the embedded mark on first request and keeps one picture per size for the rest of the run,
 * including a null one after a failure, which is therefore not tried again.
 */
#include "settings/brand_mark.h"

#include "assets/embedded_assets.h"
#include "images/svg_rasterizing.h"

#include <unordered_map>

namespace quillery {

const QImage& brand_mark(int size) {
    static std::unordered_map<int, QImage> marks;
    auto [it, added] = marks.try_emplace(size);
    if (added) {
        const auto svg = embedded_asset("brand/mark.svg");
        // QImage only wraps the pixel buffer it is given, and `rgba` ends with this statement, so
        // copy() is needed to give the picture its own pixels.
        if (const auto rgba = svg ? rasterize_svg(*svg, static_cast<std::uint32_t>(size * 2)) : std::nullopt)
            it->second = QImage(rgba->pixels.data(), static_cast<int>(rgba->width), static_cast<int>(rgba->height),
                                QImage::Format_RGBA8888)
                             .copy();
    }
    return it->second;
}

}  // namespace quillery
