// SVG rendering for display: the parsed document is checked for reference
// blow-ups and render cost before a canvas is allocated, and nothing outside
// the document is ever loaded.
#pragma once

#include "images/image_decoding.h"
#include "images/svg_document.h"

class QSvgRenderer;

namespace quillery {

inline constexpr uint64_t kMaxSvgRenderCost = 67'108'864;

// Renders with the longest side at most the target (clamped to 1..4096,
// never enlarged), charging the pixels to the budget.
std::optional<RgbaImage> svg_to_rgba(std::string_view bytes, uint32_t target, PixelBudget& budget);

// svg_to_rgba with a fresh budget of its own.
std::optional<RgbaImage> rasterize_svg(std::string_view bytes, uint32_t target);

// Whether drawing the document at width x height (scale applied to its own
// size) stays within kMaxSvgRenderCost, counting every off-screen layer that
// opacity, clipping, masks, filters, blending or isolation need.
bool within_render_cost(const SvgDocument& document, const QSvgRenderer& renderer, uint32_t width,
                        uint32_t height, double scale);

// A raster image embedded in an SVG as data, as PNG for the renderer.
std::optional<QByteArray> decode_embedded_image(const QByteArray& data, PixelBudget& budget);

// Premultiplied RGBA to straight alpha, in place.
void unpremultiply_rgba(std::vector<uint8_t>& pixels);

}  // namespace quillery
