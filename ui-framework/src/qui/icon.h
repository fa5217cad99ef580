#pragma once

#include "qui/fluent.h"

#include <QByteArray>

namespace qui {

// A one-colour SVG icon drawn in the current text colour (set text_color to
// tint it). Rendered masks are cached per icon, size, colour and pixel ratio.
class Icon : public Element, public StyleBuilder<Icon>, public InteractiveBuilder<Icon> {
public:
    Icon(QByteArray svg, double size);
    void paint_content(PaintContext& context) override;
    std::optional<std::uint64_t> content_fingerprint() const override;
    static std::size_t cached_count();

private:
    QByteArray svg_;
};

inline Icon icon(QByteArray svg, double size = 16) { return Icon(std::move(svg), size); }

}  // namespace qui
