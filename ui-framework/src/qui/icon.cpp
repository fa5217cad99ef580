/*
 * Draws an SVG as an image in the current text colour. paint_content turns the element's box into
 * a size in device pixels and asks a cache shared by all icons for the image; a miss renders and
 * tints the SVG, a hit skips both. The returned reference lasts only until the cache is next
 * cleared, so it is drawn at once.
 */
#include "qui/icon.h"

#include "qui/fingerprint.h"
#include "qui/paint_context.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <unordered_map>

namespace qui {

namespace {

struct IconCache {
    std::unordered_map<QString, QImage> images;

    const QImage& get(const QByteArray& svg, QSize device_size, QColor color, double dpr) {
        const QString key = QString::number(qHash(svg)) + ':' + QString::number(svg.size()) + ':' +
                            QString::number(device_size.width()) + 'x' + QString::number(device_size.height()) + ':' +
                            QString::number(color.rgba(), 16);
        auto it = images.find(key);
        if (it != images.end()) return it->second;
        // Checked only on a miss, before inserting, so the cache can reach 2049 images before it
        // is emptied whole.
        if (images.size() > 2048) images.clear();
        QImage image(device_size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QSvgRenderer renderer(svg);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(device_size)));
            // Line icons draw in currentColor: keep their shape, take our colour.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), color);
        }
        image.setDevicePixelRatio(dpr);
        return images.emplace(key, std::move(image)).first->second;
    }
};

IconCache& cache() {
    static IconCache c;
    return c;
}

}  // namespace

Icon::Icon(QByteArray svg, double size) : svg_(std::move(svg)) {
    style().width = qui::px(size);
    style().height = qui::px(size);
    // Keeps a crowded flex row from squeezing the icon below its size.
    style().flex_shrink = 0;
}

std::optional<std::uint64_t> Icon::content_fingerprint() const {
    // A subclass may paint things this hash does not cover, so it gets no fingerprint.
    if (!is_exactly<Icon>()) return std::nullopt;
    return Fingerprint().add(qHash(svg_)).add(svg_.size()).add(text_style().color).value();
}

void Icon::paint_content(PaintContext& context) {
    const QRectF box = bounds();
    if (svg_.isEmpty() || box.isEmpty()) return;
    const double dpr = context.device_pixel_ratio();
    // Rounded up so a fractional size keeps its last pixel: 15 at a ratio of 1.5 is 22.5, giving
    // 23.
    const QSize device(static_cast<int>(std::ceil(box.width() * dpr)), static_cast<int>(std::ceil(box.height() * dpr)));
    const QImage& image = cache().get(svg_, device, text_style().color.to_qcolor(), dpr);
    context.painter().drawImage(box.topLeft(), image);
}

std::size_t Icon::cached_count() { return cache().images.size(); }

}  // namespace qui
