/*
 * Paints the shadows, background and border of a box. Shadows are drawn once into an image,
 * blurred in software and kept in an LRU cache; painting then only places the images. Square
 * backgrounds go straight to a rectangle fill, while rounded ones and borders first try a fill in
 * pieces where the colour blends, and otherwise fill a path, which is cached at the origin if
 * frame caches are on. The same path builder shapes backgrounds, rounded borders, clips and
 * shadows, so their corners agree.
 */
#include "qui/box_painter.h"

#include "qui/fingerprint.h"
#include "qui/frame_caches.h"
#include "qui/piecewise_fill.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

namespace qui {

namespace {

// Limits each radius to half the shorter side, so that neighbouring corners cannot overlap: in a
// 100 x 20 box a radius of 16 becomes 10. The inner max keeps the upper bound at 0 for a rectangle
// of negative size, as std::clamp needs its bounds in order.
Corners clamp_radii(const QRectF& rect, Corners r) {
    const double limit = std::min(rect.width(), rect.height()) / 2;
    auto clamp = [limit](double v) { return std::clamp(v, 0.0, std::max(0.0, limit)); };
    return {clamp(r.top_left), clamp(r.top_right), clamp(r.bottom_right), clamp(r.bottom_left)};
}

// Adjusts radii to a shape grown by `by`, or shrunk when it is negative. A square corner stays
// square at any spread; a radius of 8 becomes 12 when grown by 4 and 0 when shrunk by 10.
Corners grow(const Corners& r, double by) {
    auto g = [by](double v) { return v > 0 ? std::max(0.0, v + by) : 0.0; };
    return {g(r.top_left), g(r.top_right), g(r.bottom_right), g(r.bottom_left)};
}

void box_blur_pass(std::vector<float>& data, int width, int height, int radius, bool horizontal) {
    if (radius <= 0) return;
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return horizontal ? data[static_cast<std::size_t>(l * width + i)] : data[static_cast<std::size_t>(i * width + l)];
        };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0.0f;
        for (int i = 0; i < length; ++i) {
            // Results go to a separate line, as the sum still has to subtract the original values
            // it passed.
            line[static_cast<std::size_t>(i)] = sum * scale;
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= at(out);
            if (in < length) sum += at(in);
        }
        for (int i = 0; i < length; ++i) at(i) = line[static_cast<std::size_t>(i)];
    }
}

// What tells one shadow image from another. Lengths are rounded to whole numbers so that tiny
// differences in layout find the same image.
struct ShadowKey {
    int w, h;  // device pixels of the box
    int radii[4];
    int blur, spread;  // device pixels x 4
    // Only inset shadows fill these in, as their offset is part of the image. An outer shadow is
    // moved when it is painted, so shadows that differ only in offset share one.
    int inset_dx, inset_dy;
    QRgb color;
    bool inset;
    bool operator==(const ShadowKey&) const = default;
};

// Mixes in every field that operator== compares. A clash of hashes costs only time, since the map
// still compares the whole keys.
struct ShadowKeyHash {
    std::size_t operator()(const ShadowKey& k) const {
        std::size_t h = 1469598103934665603ull;
        auto mix = [&h](long long v) { h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull; };
        mix(k.w); mix(k.h);
        for (int r : k.radii) mix(r);
        mix(k.blur); mix(k.spread); mix(k.inset_dx); mix(k.inset_dy); mix(k.color); mix(k.inset);
        return h;
    }
};

struct CachedShadow {
    QImage image;
    QPointF origin;  // top-left of the image relative to the box, logical px
};

// A small LRU: shadows are few per frame but must not grow without bound.
class ShadowCache {
public:
    static ShadowCache& instance() {
        static ShadowCache cache;
        return cache;
    }
    const CachedShadow* find(const ShadowKey& key) {
        auto it = map_.find(key);
        if (it == map_.end()) return nullptr;
        // Moves the key to the front without copying it, so the iterator kept in the map stays
        // valid.
        order_.splice(order_.begin(), order_, it->second.second);
        return &it->second.first;
    }
    // Call it only after find() has missed: for a key already present, the earlier entry would
    // stay behind in order_. The returned reference holds until the entry is evicted or the cache
    // cleared, as growth of the map does not move its values.
    const CachedShadow& insert(const ShadowKey& key, CachedShadow value) {
        order_.push_front(key);
        auto [it, _] = map_.insert_or_assign(key, std::make_pair(std::move(value), order_.begin()));
        // Eviction takes the least recently used key from the back; the new one is at the front
        // and stays. The map entry goes first, since its key is read from the list.
        while (map_.size() > kCapacity) {
            map_.erase(order_.back());
            order_.pop_back();
        }
        return it->second.first;
    }
    std::size_t size() const { return map_.size(); }
    void clear() {
        map_.clear();
        order_.clear();
    }

private:
    static constexpr std::size_t kCapacity = 512;
    std::list<ShadowKey> order_;
    std::unordered_map<ShadowKey, std::pair<CachedShadow, std::list<ShadowKey>::iterator>, ShadowKeyHash> map_;
};

// Rounds to quarters, as a whole number: 2.25 and 2.3 both give 9, while 2.5 gives 10.
int quarter(double v) { return static_cast<int>(std::lround(v * 4)); }

// Backgrounds and borders repeat from frame to frame at the same sizes: their
// outlines are made once per size, radii and border widths, at the origin,
// and painted moved into place.
class OutlineCache {
public:
    static OutlineCache& instance() {
        static OutlineCache cache;
        return cache;
    }
    template <class Make>
    const QPainterPath& get(QSizeF size, const Corners& radii, const Edges<double>& widths, Make make) {
        // The position is left out, as the paths are made at the origin. Backgrounds pass zero
        // widths and borders their own, which keeps a fill and a ring of the same size and radii
        // apart.
        const std::uint64_t key = Fingerprint()
                                      .add(size.width()).add(size.height())
                                      .add(radii.top_left).add(radii.top_right).add(radii.bottom_right).add(radii.bottom_left)
                                      .add(widths.top).add(widths.right).add(widths.bottom).add(widths.left)
                                      .value();
        auto it = paths_.find(key);
        if (it != paths_.end()) return it->second;
        // Emptied before the new path goes in, so the returned reference is good until a later
        // call clears the map. Callers use it at once and do not keep it.
        if (paths_.size() >= kCapacity) paths_.clear();
        return paths_.emplace(key, make(QRectF(QPointF(0, 0), size))).first->second;
    }

private:
    static constexpr std::size_t kCapacity = 4096;
    std::unordered_map<std::uint64_t, QPainterPath> paths_;
};

// Fills the path that `make` builds for a rectangle. `make` must depend on nothing but the
// rectangle's size, the radii and `widths`, because the cached path is reused for every box that
// agrees in these.
template <class Make>
void fill_outline(QPainter& painter, const QRectF& box, const Style& style, const Edges<double>& widths, const QColor& color,
                  Make make) {
    if (!frame_caches_enabled()) {
        painter.fillPath(make(box), color);
        return;
    }
    const QPainterPath& path = OutlineCache::instance().get(box.size(), style.radii, widths, make);
    // The cached path lies at the origin, so the painter is moved to the box and back; the
    // painter's other state is not touched.
    painter.translate(box.topLeft());
    painter.fillPath(path, color);
    painter.translate(-box.topLeft());
}

// Builds the area between the outer edge of the box and the edge inside its border, where each
// side may have its own width.
QPainterPath border_ring(const QRectF& box, const Style& style) {
    const auto& w = style.border_widths;
    const QRectF inner = box.adjusted(w.left, w.top, -w.right, -w.bottom);
    const Corners& r = style.radii;
    // An inner corner loses the wider of its two sides: a radius of 8 between borders of 2 and 3
    // leaves 5, and one thinner than the border becomes square.
    const Corners inner_radii{std::max(0.0, r.top_left - std::max(w.left, w.top)), std::max(0.0, r.top_right - std::max(w.right, w.top)),
                              std::max(0.0, r.bottom_right - std::max(w.right, w.bottom)),
                              std::max(0.0, r.bottom_left - std::max(w.left, w.bottom))};
    const QPainterPath outer = rounded_rect_path(box, r);
    // Borders that meet in the middle leave no hole, so the whole box is filled.
    if (inner.width() <= 0 || inner.height() <= 0) return outer;
    // Not the outer outline filled even-odd with the inner one: on a side
    // without a border the two edges lie in one place, and antialiasing
    // paints the pair as a hairline there.
    if (r.is_zero()) {
        // Top and bottom take the full width, left and right only the height between them. The
        // corners are thus covered once, which matters for a translucent colour.
        QPainterPath sides;
        sides.addRect(QRectF(box.left(), box.top(), box.width(), w.top));
        sides.addRect(QRectF(box.left(), inner.bottom(), box.width(), w.bottom));
        sides.addRect(QRectF(box.left(), inner.top(), w.left, inner.height()));
        sides.addRect(QRectF(inner.right(), inner.top(), w.right, inner.height()));
        return sides;
    }
    return outer.subtracted(rounded_rect_path(inner, inner_radii));
}

// A transparent image `margin` larger than the box on every side, painted by `paint` in logical px, then blurred.
template <class Paint>
CachedShadow blurred_shadow(const QSizeF& box, double margin, const BoxShadow& sh, double dpr, Paint paint) {
    // `margin` has to hold the whole reach of the blur, or the shadow would be cut off at the edge
    // of the image.
    const QSizeF logical(box.width() + 2 * margin, box.height() + 2 * margin);
    QImage image(static_cast<int>(std::ceil(logical.width() * dpr)), static_cast<int>(std::ceil(logical.height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the blur changes the pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        paint(p, logical);
    }
    // The blur's sigma is half the shadow's blur length, turned into device pixels: a blur of 8 at
    // a ratio of 2 gives 8.
    blur_image(image, sh.blur / 2 * dpr);
    // Set only now, as the painter above scales by itself and would otherwise apply the ratio
    // twice.
    image.setDevicePixelRatio(dpr);
    return {image, QPointF(-margin, -margin)};
}

CachedShadow make_outer_shadow(const QSizeF& box, const Corners& radii, const BoxShadow& sh, double dpr) {
    // Three blur passes of half the blur length reach 1.5 times that length: a blur of 8 spreads
    // 12 px, so the margin is 13 before the spread. A negative spread shrinks the shape but not
    // the margin.
    const double margin = std::ceil(sh.blur * 1.5) + 1 + std::max(0.0, sh.spread);
    return blurred_shadow(box, margin, sh, dpr, [&](QPainter& p, const QSizeF&) {
        const QRectF shape = QRectF(QPointF(margin, margin), box).adjusted(-sh.spread, -sh.spread, sh.spread, sh.spread);
        p.fillPath(rounded_rect_path(shape, clamp_radii(shape, grow(radii, sh.spread))), sh.color.to_qcolor());
    });
}

// Draws the shadow as a filled frame with a hole in the shape of the box, whose blurred edge falls
// inwards. The frame also covers the margin outside the box, which paint_inset_shadows() clips
// away.
CachedShadow make_inset_shadow(const QSizeF& box, const Corners& radii, const BoxShadow& sh, double dpr) {
    const double margin = std::ceil(sh.blur * 1.5) + 1;
    return blurred_shadow(box, margin, sh, dpr, [&](QPainter& p, const QSizeF& logical) {
        QPainterPath frame;
        frame.addRect(QRectF(QPointF(0, 0), logical));
        // A positive spread narrows the hole and so thickens the shadow: in a 100 x 40 box a
        // spread of 4 leaves 92 x 32.
        const QRectF hole = QRectF(QPointF(margin + sh.offset_x, margin + sh.offset_y), box)
                                .adjusted(sh.spread, sh.spread, -sh.spread, -sh.spread);
        // With a spread that closes the hole, the frame stays whole and the shadow covers the
        // entire box.
        if (hole.width() > 0 && hole.height() > 0) frame = frame.subtracted(rounded_rect_path(hole, clamp_radii(hole, grow(radii, -sh.spread))));
        p.fillPath(frame, sh.color.to_qcolor());
    });
}

// Finds the image of a shadow or makes it on the first request. The reference points into the
// cache, so it must not be kept beyond the painting at hand.
const CachedShadow& shadow_image(const QRectF& box, const Corners& radii, const BoxShadow& sh, double dpr) {
    ShadowKey key{static_cast<int>(std::lround(box.width() * dpr)),
                  static_cast<int>(std::lround(box.height() * dpr)),
                  {quarter(radii.top_left), quarter(radii.top_right), quarter(radii.bottom_right), quarter(radii.bottom_left)},
                  quarter(sh.blur * dpr),
                  quarter(sh.spread * dpr),
                  sh.inset ? quarter(sh.offset_x) : 0,
                  sh.inset ? quarter(sh.offset_y) : 0,
                  sh.color.to_qcolor().rgba(),
                  sh.inset};
    auto& cache = ShadowCache::instance();
    if (auto* found = cache.find(key)) return *found;
    CachedShadow made = sh.inset ? make_inset_shadow(box.size(), radii, sh, dpr) : make_outer_shadow(box.size(), radii, sh, dpr);
    return cache.insert(key, std::move(made));
}

}  // namespace

void blur_image(QImage& image, double sigma) {
    // A sigma below 0.5 rounds to 0 and leaves the image as it is.
    const int radius = static_cast<int>(std::lround(sigma));
    if (radius <= 0 || image.isNull()) return;
    // The loops below read each pixel as one 32-bit value. Premultiplied colours can be averaged
    // channel by channel without transparent neighbours tinting the result.
    if (image.format() != QImage::Format_ARGB32_Premultiplied) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    for (int channel = 0; channel < 4; ++channel) {
        std::vector<float> data(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) data[static_cast<std::size_t>(y * w + x)] = static_cast<float>((row[x] >> (channel * 8)) & 0xff);
        }
        // Three box passes come close to a Gaussian. Their variance is radius * (radius + 1), so a
        // radius of 8 acts like a sigma of about 8.5.
        for (int pass = 0; pass < 3; ++pass) {
            box_blur_pass(data, w, h, radius, true);
            box_blur_pass(data, w, h, radius, false);
        }
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // Only this channel's eight bits are replaced; the others keep their values until
                // their own turn, or the result of it.
                const auto v = static_cast<QRgb>(std::clamp(std::lround(data[static_cast<std::size_t>(y * w + x)]), 0L, 255L));
                row[x] = (row[x] & ~(0xffu << (channel * 8))) | (v << (channel * 8));
            }
        }
    }
}

// Goes clockwise from the end of the top left corner, with a line and then an arc for each side.
// Square boxes become a plain rectangle, and radii too large for the box are limited first, so
// callers may pass any radius.
QPainterPath rounded_rect_path(const QRectF& rect, const Corners& r) {
    QPainterPath path;
    if (r.is_zero()) {
        path.addRect(rect);
        return path;
    }
    const Corners c = clamp_radii(rect, r);
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    path.moveTo(l + c.top_left, t);
    path.lineTo(rt - c.top_right, t);
    // arcTo takes the bounds of the full circle, hence twice the radius. Qt counts angles
    // counter-clockwise from three o'clock, so 90 with a sweep of -90 runs from the top to the
    // right.
    if (c.top_right > 0) path.arcTo(QRectF(rt - 2 * c.top_right, t, 2 * c.top_right, 2 * c.top_right), 90, -90);
    path.lineTo(rt, b - c.bottom_right);
    if (c.bottom_right > 0) path.arcTo(QRectF(rt - 2 * c.bottom_right, b - 2 * c.bottom_right, 2 * c.bottom_right, 2 * c.bottom_right), 0, -90);
    path.lineTo(l + c.bottom_left, b);
    if (c.bottom_left > 0) path.arcTo(QRectF(l, b - 2 * c.bottom_left, 2 * c.bottom_left, 2 * c.bottom_left), 270, -90);
    path.lineTo(l, t + c.top_left);
    if (c.top_left > 0) path.arcTo(QRectF(l, t, 2 * c.top_left, 2 * c.top_left), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// Boxes smaller than this are not worth a clip of their own.
constexpr double kLeastCoveredArea = 64 * 64;

// The whole pixels of the window an opaque background about to be painted
// covers completely: outer shadows need not blend there, as the background
// replaces whatever lies beneath. Empty where that cannot be told cheaply.
QRect covered_by_background(const QPainter& painter, const QRectF& box, const Style& style) {
    // Anything that lets the shadow show through rules the shortcut out. The transform must be the
    // identity because the result is read as pixels of the window.
    if (!style.background || style.background->a < 1 || painter.opacity() < 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !painter.worldTransform().isIdentity())
        return {};
    const Corners& r = style.radii;
    // Stepping in by the largest radius clears all the rounded corners, and one more pixel the
    // antialiased edge.
    const double inset = std::max({r.top_left, r.top_right, r.bottom_right, r.bottom_left, 0.0}) + 1;
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    // A radius far larger than the box gives `inner` a negative width and height, whose product
    // may pass this test. The rectangle below then has its edges reversed and is empty, which the
    // caller checks.
    if (inner.width() * inner.height() < kLeastCoveredArea) return {};
    // Rounded inwards, so that only whole pixels count. A 200 x 100 box at 0.5, 0.5 with radii of
    // 8 has an inner span of 9.5 to 191.5 across, which gives the pixels 10 to 190; QRect includes
    // its last pixel, hence the - 1 below.
    const int left = static_cast<int>(std::ceil(inner.left())), top = static_cast<int>(std::ceil(inner.top()));
    const int right = static_cast<int>(std::floor(inner.right())), bottom = static_cast<int>(std::floor(inner.bottom()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

// Must run before the background is painted, as it may leave out the shadow beneath it. All images
// are gathered first, because the area they cover together decides how they are split.
void BoxPainter::paint_outer_shadows(QPainter& painter, const QRectF& box, const Style& style, double dpr) {
    std::vector<std::pair<QPointF, const QImage*>> images;
    QRectF area;
    for (const auto& sh : style.shadows) {
        if (sh.inset || sh.color.is_transparent()) continue;
        const auto& cached = shadow_image(box, style.radii, sh, dpr);
        const QPointF at = box.topLeft() + cached.origin + QPointF(sh.offset_x, sh.offset_y);
        // Keeping a pointer is fine here: each lookup puts its entry at the front of the cache, so
        // later shadows of this style evict older entries first, as long as one style stays within
        // the cache's capacity.
        images.emplace_back(at, &cached.image);
        area = area.united(QRectF(at, cached.image.deviceIndependentSize()));
    }
    if (images.empty()) return;
    const QRect covered = covered_by_background(painter, box, style);
    if (covered.isEmpty()) {
        for (const auto& [at, image] : images) draw_image_in_slabs(painter, at, *image, area, dpr);
        return;
    }
    // Only the ring around the box shows: the shadows are painted in the four
    // bands around what the background covers.
    const QRect all = area.toAlignedRect();
    // Top and bottom run the full width and the sides only fill the rows between, so no pixel is
    // blended twice. With rows 0 to 119 in all and 20 to 99 covered, the first two bands are 0 to
    // 19 and 100 to 119.
    const QRect bands[] = {QRect(QPoint(all.left(), all.top()), QPoint(all.right(), covered.top() - 1)),
                           QRect(QPoint(all.left(), covered.bottom() + 1), QPoint(all.right(), all.bottom())),
                           QRect(QPoint(all.left(), covered.top()), QPoint(covered.left() - 1, covered.bottom())),
                           QRect(QPoint(covered.right() + 1, covered.top()), QPoint(all.right(), covered.bottom()))};
    for (const QRect& band : bands) {
        // A shadow moved to one side may not reach past the covered part on the other, which
        // leaves that band empty.
        if (band.isEmpty()) continue;
        for (const auto& [at, image] : images) draw_image_in_slabs(painter, at, *image, band, dpr);
    }
}

void BoxPainter::paint_inset_shadows(QPainter& painter, const QRectF& box, const Style& style, double dpr) {
    bool clipped = false;
    for (const auto& sh : style.shadows) {
        if (!sh.inset || sh.color.is_transparent()) continue;
        // The clip is set up once, at the first inset shadow, and shared by the rest; a box
        // without any skips the save and restore.
        if (!clipped) {
            painter.save();
            painter.setClipPath(rounded_rect_path(box, style.radii), Qt::IntersectClip);
            clipped = true;
        }
        const auto& cached = shadow_image(box, style.radii, sh, dpr);
        // No offset is added here, as the image already has its hole moved by it.
        const QPointF at = box.topLeft() + cached.origin;
        draw_image_in_slabs(painter, at, cached.image, QRectF(at, cached.image.deviceIndependentSize()), dpr);
    }
    if (clipped) painter.restore();
}

void BoxPainter::paint_background(QPainter& painter, const QRectF& box, const Style& style, double dpr) {
    if (!style.background || style.background->is_transparent()) return;
    const QColor color = style.background->to_qcolor();
    if (style.radii.is_zero()) {
        fill_rect_in_slabs(painter, box, color, dpr);
        return;
    }
    // The fill in pieces reports whether it did the work; on false the whole outline is filled as
    // a path instead.
    if (fill_blends(painter, color) && fill_outline_in_pieces(painter, box, style.radii, {}, false, color, dpr)) return;
    fill_outline(painter, box, style, {}, color, [&style](const QRectF& rect) { return rounded_rect_path(rect, style.radii); });
}

// Paints only the share of the background that lies in `part`, with the same pixels as a full
// paint would give there.
void BoxPainter::paint_background_within(QPainter& painter, const QRectF& box, const Style& style, const QRegion& part, double dpr) {
    if (part.isEmpty()) return;
    if (style.radii.is_zero()) {
        // Pieces split along pixel edges: every pixel is filled once, as
        // the whole box would fill it.
        const QColor color = style.background->to_qcolor();
        for (const QRect& piece : part) fill_rect_in_slabs(painter, QRectF(piece).intersected(box), color, dpr);
        return;
    }
    // A rounded outline cannot be cut into plain rectangles, so it is painted whole under a clip.
    // The region is intersected with the clip already set, which restore() brings back.
    painter.save();
    painter.setClipRegion(part, Qt::IntersectClip);
    paint_background(painter, box, style, dpr);
    painter.restore();
}

void BoxPainter::paint_border(QPainter& painter, const QRectF& box, const Style& style, double dpr) {
    if (!style.has_border() || style.border_color.is_transparent()) return;
    const QColor color = style.border_color.to_qcolor();
    // Takes the same two routes as the background, with the widths and `true` asking for the ring
    // and not the filled shape.
    if (fill_blends(painter, color) && fill_outline_in_pieces(painter, box, style.radii, style.border_widths, true, color, dpr))
        return;
    fill_outline(painter, box, style, style.border_widths, color, [&style](const QRectF& rect) { return border_ring(rect, style); });
}

// This and clear_cache() concern the shadow images alone; cached outlines are not counted or
// dropped.
std::size_t BoxPainter::cached_shadow_count() { return ShadowCache::instance().size(); }
void BoxPainter::clear_cache() { ShadowCache::instance().clear(); }

}  // namespace qui
