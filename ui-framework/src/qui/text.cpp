#include "qui/text.h"

#include "qui/paint_context.h"

#include <QPainter>

namespace qui {

const ShapedText& Text::shaped_for(std::optional<double> width) {
    if (cached_ && cached_width_ == width) return *cached_;
    const ResolvedTextStyle& style = text_style();
    ShapedText::Options options;
    if (style.white_space == WhiteSpace::Normal) options.wrap_width = width;
    options.max_lines = style.line_clamp;
    options.ellipsis = style.overflow == TextOverflow::Ellipsis;
    options.clip_width = width;
    cached_ = ShapedText::shape(text_, style, runs_, options);
    cached_width_ = width;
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
