#include "qui/text.h"

#include "qui/paint_context.h"

#include <QPainter>
#include <unordered_map>

namespace qui {

namespace {

// Frames rebuild their elements, but most texts repeat from frame to frame:
// plain texts are shaped once per style and width.
class ShapeCache {
public:
    static ShapeCache& instance() {
        static ShapeCache cache;
        return cache;
    }
    const ShapedText* find(const QString& key) {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    void insert(const QString& key, const ShapedText& shaped) {
        if (map_.size() >= kCapacity) map_.clear();
        map_.insert_or_assign(key, shaped);
    }

private:
    static constexpr std::size_t kCapacity = 8192;
    std::unordered_map<QString, ShapedText> map_;
};

QString cache_key(const QString& text, const ResolvedTextStyle& s, std::optional<double> width) {
    return QStringLiteral("%1|%2|%3|%4|%5%6%7|%8|%9|%10|%11|%12|")
               .arg(s.font_family)
               .arg(s.font_size)
               .arg(s.font_weight)
               .arg(s.line_height)
               .arg(s.italic)
               .arg(s.underline)
               .arg(s.strikethrough)
               .arg(static_cast<int>(s.white_space))
               .arg(static_cast<int>(s.overflow))
               .arg(s.line_clamp)
               .arg(width ? QString::number(*width) : QString("-"))
               .arg(s.background ? s.background->to_qcolor().rgba() : 0u) +
           text;
}

}  // namespace

const ShapedText& Text::shaped_for(std::optional<double> width) {
    if (cached_ && cached_width_ == width) return *cached_;
    const ResolvedTextStyle& style = text_style();
    ShapedText::Options options;
    if (style.white_space == WhiteSpace::Normal) options.wrap_width = width;
    options.max_lines = style.line_clamp;
    options.ellipsis = style.overflow == TextOverflow::Ellipsis;
    options.clip_width = width;
    cached_width_ = width;
    if (!runs_.empty()) {
        cached_ = ShapedText::shape(text_, style, runs_, options);
        return *cached_;
    }
    const QString key = cache_key(text_, style, width);
    if (const ShapedText* hit = ShapeCache::instance().find(key)) {
        cached_ = *hit;
    } else {
        cached_ = ShapedText::shape(text_, style, runs_, options);
        ShapeCache::instance().insert(key, *cached_);
    }
    return *cached_;
}

std::optional<QSizeF> Text::measure(std::optional<double> width, std::optional<double>) {
    // Text that does not wrap reports its full width, so it is cut (and an
    // ellipsis drawn) only where the parent actually squeezes it.
    if (text_style().white_space == WhiteSpace::NoWrap) return shaped_for(std::nullopt).size();
    return shaped_for(width).size();
}

void Text::paint_content(PaintContext& context) {
    const QRectF box = bounds();
    const ResolvedTextStyle& style = text_style();
    const bool natural = style.white_space == WhiteSpace::NoWrap &&
                         (style.overflow == TextOverflow::Clip || box.width() + 0.5 >= shaped_for(std::nullopt).size().width());
    const ShapedText& shaped = shaped_for(natural ? std::nullopt : std::optional<double>(box.width()));
    QPainter& p = context.painter();
    p.setPen(style.color.to_qcolor());
    p.setFont(font_for(style));
    shaped.paint(p, box.topLeft(), box.width(), style.align);
}

AnyElement into_element(const QString& content) { return std::make_unique<Text>(content); }
AnyElement into_element(const char* content) { return std::make_unique<Text>(QString::fromUtf8(content)); }
AnyElement into_element(const std::string& content) { return std::make_unique<Text>(QString::fromStdString(content)); }

}  // namespace qui
