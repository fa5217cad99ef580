#include "qui/text.h"

#include "qui/fingerprint.h"
#include "qui/frame_caches.h"
#include "qui/paint_context.h"

#include <QCoreApplication>
#include <QPainter>
#include <unordered_map>
#include <utility>

namespace qui {

namespace {

// Frames rebuild their elements, but most texts repeat from frame to frame:
// a text is shaped once per content, style and width. Shaped texts hold the
// application's font engines, so the cache is emptied when the application
// goes away; it is never destroyed, since static destructors run after Qt's.
class ShapeCache {
public:
    static ShapeCache& instance() {
        static ShapeCache* cache = new ShapeCache;
        return *cache;
    }
    static void empty() {
        instance().map_.clear();
        instance().emptied_with_app_ = false;
    }
    const ShapedText* find(std::uint64_t key, const QString& text) {
        auto it = map_.find(key);
        return it == map_.end() || it->second.first != text ? nullptr : &it->second.second;
    }
    void insert(std::uint64_t key, const QString& text, const ShapedText& shaped) {
        if (map_.size() >= kCapacity) map_.clear();
        // Post routines run once per application: a later one needs its own.
        if (!std::exchange(emptied_with_app_, true)) qAddPostRoutine(&ShapeCache::empty);
        map_.insert_or_assign(key, std::make_pair(text, shaped));
    }
    std::size_t size() const { return map_.size(); }

private:
    static constexpr std::size_t kCapacity = 8192;
    std::unordered_map<std::uint64_t, std::pair<QString, ShapedText>> map_;
    bool emptied_with_app_ = false;
};

// What the shape of a text depends on, its wrapping width aside.
Fingerprint content_fingerprint_of(const QString& text, const ResolvedTextStyle& style, const std::vector<TextRun>& runs) {
    // The colour and alignment are applied when painting.
    ResolvedTextStyle shaping = style;
    shaping.color = black();
    shaping.align = TextAlign::Left;
    Fingerprint out;
    out.add(text).add(shaping).add(runs.size());
    for (const auto& run : runs) out.add(run.length).add(run.style);
    return out;
}

}  // namespace

const ShapedText& Text::shaped_for(std::optional<double> width) const {
    if (cached_ && cached_width_ == width) return *cached_;
    const ResolvedTextStyle& style = text_style();
    ShapedText::Options options;
    if (style.white_space == WhiteSpace::Normal) options.wrap_width = width;
    options.max_lines = style.line_clamp;
    options.ellipsis = style.overflow == TextOverflow::Ellipsis;
    options.clip_width = width;
    cached_width_ = width;
    if (!frame_caches_enabled()) {
        cached_ = ShapedText::shape(text_, style, runs_, options);
        return *cached_;
    }
    const std::uint64_t key = content_fingerprint_of(text_, style, runs_).add(width).value();
    if (const ShapedText* hit = ShapeCache::instance().find(key, text_)) {
        cached_ = *hit;
    } else {
        cached_ = ShapedText::shape(text_, style, runs_, options);
        ShapeCache::instance().insert(key, text_, *cached_);
    }
    return *cached_;
}

std::size_t Text::cached_shape_count() { return ShapeCache::instance().size(); }

std::optional<std::uint64_t> Text::layout_fingerprint() const {
    if (!is_exactly<Text>()) return std::nullopt;
    return content_fingerprint_of(text_, text_style(), runs_).value();
}

std::optional<QSizeF> Text::measure(std::optional<double> width, std::optional<double>) {
    // Text that does not wrap reports its full width, so it is cut (and an
    // ellipsis drawn) only where the parent actually squeezes it.
    if (text_style().white_space == WhiteSpace::NoWrap) return shaped_for(std::nullopt).size();
    return shaped_for(width).size();
}

const ShapedText* Text::shaped_in_box() const {
    if (const ShapedText* made = shaped()) return made;
    return bounds().isEmpty() ? nullptr : &shaped_for_box();
}

const ShapedText& Text::shaped_for_box() const {
    const QRectF box = bounds();
    const ResolvedTextStyle& style = text_style();
    const bool natural = style.white_space == WhiteSpace::NoWrap &&
                         (style.overflow == TextOverflow::Clip || box.width() + 0.5 >= shaped_for(std::nullopt).size().width());
    return shaped_for(natural ? std::nullopt : std::optional<double>(box.width()));
}

std::optional<std::uint64_t> Text::content_fingerprint() const {
    if (!is_exactly<Text>()) return std::nullopt;
    return content_fingerprint_of(text_, text_style(), runs_).add(text_style().color).add(text_style().align).value();
}

QRectF Text::painted_area() {
    QRectF area = bounds();
    // Text that does not fit runs past the box; a subclass shapes its own.
    if (is_exactly<Text>()) area.setSize(area.size().expandedTo(shaped_for_box().size()));
    // Glyphs may reach a little past their line boxes (italics, accents).
    const double overhang = text_style().font_size / 2;
    return area.adjusted(-overhang, -overhang, overhang, overhang);
}

void Text::paint_content(PaintContext& context) {
    const QRectF box = bounds();
    const ResolvedTextStyle& style = text_style();
    const ShapedText& shaped = shaped_for_box();
    QPainter& p = context.painter();
    p.setPen(style.color.to_qcolor());
    p.setFont(font_for(style));
    shaped.paint(p, box.topLeft(), box.width(), style.align, geometry().clip);
}

AnyElement into_element(const QString& content) { return std::make_unique<Text>(content); }
AnyElement into_element(const char* content) { return std::make_unique<Text>(QString::fromUtf8(content)); }
AnyElement into_element(const std::string& content) { return std::make_unique<Text>(QString::fromStdString(content)); }

}  // namespace qui
