/*
 * Estimates how many pixels the renderer will touch and refuses a document above the limit. It
 * starts with the canvas area and adds, for each group that needs an off-screen layer, the layer's
 * area times a weight for its effects. Layer sizes come from the renderer, so it must have loaded
 * the text written from this same document, with the ids given there.
 */
#include "images/svg_rasterizing.h"

#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

bool is_group(const SvgElement& element) {
    static const QStringList kGroups{"svg", "g", "a", "switch", "symbol", "use", "mask", "clipPath",
                                     "marker", "pattern"};
    return kGroups.contains(element.name);
}

// An absent property is empty and counts as neutral.
bool set_and_not(const QString& value, QStringView neutral) {
    return !value.isEmpty() && value != neutral;
}

// Counts the direct children of each filter the value refers to: "url(#f)" gives 2 when that
// filter has two children. An unknown id adds nothing.
int filter_primitives(const SvgDocument& document, const QString& filter) {
    static const QRegularExpression kUrl(QStringLiteral(R"(url\(\s*['"]?#([^'")\s]+))"));
    int primitives = 0;
    for (const QRegularExpressionMatch& match : kUrl.globalMatch(filter)) {
        if (const SvgElement* found = document.by_id(match.captured(1))) {
            primitives += int(found->children.size());
        }
    }
    return primitives;
}

uint64_t layer_factor(const SvgDocument& document, const SvgElement& element, bool& needs_layer) {
    const QString opacity = document.property(element, u"opacity");
    const QString clip = document.property(element, u"clip-path");
    const QString mask = document.property(element, u"mask");
    const QString filter = document.property(element, u"filter");
    // "1" and "1.0" both mean opaque. Text that is not a number converts to 0 and is counted as
    // needing a layer.
    const bool translucent = !opacity.isEmpty() && opacity.toDouble() != 1.0;
    const bool clipped = set_and_not(clip, u"none");
    const bool masked = set_and_not(mask, u"none");
    const bool filtered = set_and_not(filter, u"none");
    needs_layer = translucent || clipped || masked || filtered ||
                  document.property(element, u"isolation") == u"isolate" ||
                  set_and_not(document.property(element, u"mix-blend-mode"), u"normal");
    // One pass for the layer, three for each filter primitive, two each for a mask and a clip: two
    // primitives with a clip weigh 1 + 6 + 2 = 9.
    return 1 + 3 * uint64_t(filtered ? filter_primitives(document, filter) : 0) + (masked ? 2 : 0) +
           (clipped ? 2 : 0);
}

}  // namespace

bool within_render_cost(const SvgDocument& document, const QSvgRenderer& renderer, uint32_t width,
                        uint32_t height, double scale) {
    uint64_t cost = uint64_t(width) * height;
    const QRectF view_box = renderer.viewBoxF();
    const QSize size = renderer.defaultSize();
    // An empty view box would make the scaling below divide by zero.
    if (view_box.isEmpty()) return false;
    QTransform to_canvas;
    to_canvas.scale(size.width() * scale / view_box.width(), size.height() * scale / view_box.height());
    // Points are moved first and scaled second. With view box "10 10 100 100", size 200 x 200 and
    // scale 1, x = 10 lands on 0 and x = 110 on 200.
    to_canvas.translate(-view_box.x(), -view_box.y());

    std::vector<int> stack{0};
    for (size_t i = 1; i < document.elements.size(); ++i) {
        const QString& name = document.elements[i].name;
        // Masks and clip paths are starting points of their own, since the walk from the root does
        // not enter containers such as "defs". One that is reached both ways is counted twice,
        // which only raises the estimate.
        if (name == u"mask" || name == u"clipPath") stack.push_back(int(i));
    }
    while (!stack.empty()) {
        const SvgElement& group = document.elements[size_t(stack.back())];
        stack.pop_back();
        bool needs_layer = false;
        const uint64_t factor = layer_factor(document, group, needs_layer);
        if (needs_layer) {
            const QString id = group.attributes.value(QString(), QStringLiteral("id")).toString();
            QRectF box = renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
            // When the renderer reports no area for the element, the whole canvas is assumed.
            box = box.isEmpty() ? QRectF(0, 0, width, height) : to_canvas.mapRect(box);
            // Must precede the integer conversions, which are undefined for values that are not
            // finite.
            if (!std::isfinite(box.width()) || !std::isfinite(box.height())) return false;
            // Four pixels of margin, and at most four times the canvas side. A 50 x 20 box on a
            // 100 x 100 canvas costs 54 * 24 = 1296 pixels per pass.
            const double layer_width = std::min(std::ceil(box.width()) + 4, 4.0 * width);
            const double layer_height = std::min(std::ceil(box.height()) + 4, 4.0 * height);
            cost += uint64_t(layer_width) * uint64_t(layer_height) * factor;
            if (cost > kMaxSvgRenderCost) return false;
        }
        for (int child : group.children) {
            // Groups are followed even when their parent needs no layer.
            if (is_group(document.elements[size_t(child)])) stack.push_back(child);
        }
    }
    return true;
}

}  // namespace quillery
