/*
 * Finds an icon's SVG among the embedded assets by name and wraps it in a fixed-size element.
 */
#include "ui/icons.h"

#include "assets/embedded_assets.h"

#include <string>

namespace quillery {

qui::Icon icon(std::string_view name, double size, std::optional<qui::Hsla> color) {
    const std::string path = "sf/" + std::string(name) + ".svg";
    QByteArray svg;
    // A missing asset leaves svg empty; the square still takes its space.
    if (const auto bytes = embedded_asset(path)) svg = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
    qui::Icon out = qui::icon(std::move(svg), size);
    std::move(out).size(size).flex_shrink_0();
    if (color) std::move(out).text_color(*color);
    return out;
}

}  // namespace quillery
