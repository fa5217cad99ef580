#pragma once

#include "qui/fluent.h"

#include <QImage>

namespace qui {

enum class ObjectFit { Fill, Contain, Cover, ScaleDown };

// Decoded pixels drawn into the element's box; the corner radii clip them.
class Image : public Element, public StyleBuilder<Image>, public InteractiveBuilder<Image> {
public:
    explicit Image(QImage pixels) : pixels_(std::move(pixels)) {}
    Image&& object_fit(ObjectFit fit) && {
        fit_ = fit;
        return std::move(*this);
    }
    bool measures_itself() const override { return true; }
    std::optional<QSizeF> measure(std::optional<double> width, std::optional<double> height) override;
    std::optional<std::uint64_t> layout_fingerprint() const override;
    void paint_content(PaintContext& context) override;
    std::optional<std::uint64_t> content_fingerprint() const override;

private:
    QImage pixels_;
    ObjectFit fit_ = ObjectFit::Contain;
};

inline Image image(QImage pixels) { return Image(std::move(pixels)); }

// The rectangle an image of `source` size takes inside `box` for a fit.
QRectF fit_rect(QSizeF source, const QRectF& box, ObjectFit fit);

}  // namespace qui
