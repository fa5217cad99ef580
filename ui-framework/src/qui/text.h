#pragma once

#include "qui/fluent.h"
#include "qui/text_layout.h"

namespace qui {

// A text element; styled by its own style and the inherited text style.
class Text : public Element, public StyleBuilder<Text>, public InteractiveBuilder<Text> {
public:
    explicit Text(QString text, std::vector<TextRun> runs = {}) : text_(std::move(text)), runs_(std::move(runs)) {}

    const QString& content() const { return text_; }
    bool measures_itself() const override { return true; }
    std::optional<QSizeF> measure(std::optional<double> width, std::optional<double> height) override;
    std::optional<std::uint64_t> layout_fingerprint() const override;
    void paint_content(PaintContext& context) override;
    std::optional<std::uint64_t> content_fingerprint() const override;
    QRectF painted_area() override;
    // The layout of the last measure or paint (a text that lays itself out
    // gives its own).
    virtual const ShapedText* shaped() const { return cached_ ? &*cached_ : nullptr; }
    // That layout, or the one for the element's box when neither a measure
    // nor a paint made one (a text placed from the layout cache and scrolled
    // out of view); none before the element is laid out.
    const ShapedText* shaped_in_box() const;
    // Shaped texts kept for the frames to come.
    static std::size_t cached_shape_count();

private:
    const ShapedText& shaped_for(std::optional<double> width) const;
    // The shape painted in the element's box.
    const ShapedText& shaped_for_box() const;

    QString text_;
    std::vector<TextRun> runs_;
    // Shaping is a cache of the content, so a const reader may fill it.
    mutable std::optional<ShapedText> cached_;
    mutable std::optional<double> cached_width_;
};

inline Text text(QString content) { return Text(std::move(content)); }
inline Text text(const char* content) { return Text(QString::fromUtf8(content)); }
inline Text text(const std::string& content) { return Text(QString::fromStdString(content)); }
inline Text styled_text(QString content, std::vector<TextRun> runs) { return Text(std::move(content), std::move(runs)); }

}  // namespace qui
