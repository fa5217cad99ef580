// The element that shows a TextInput: it shapes the display text line by
// line, keeps a single-line input's caret in view by scrolling sideways,
// paints the selection highlight, the text and the caret, and writes what it
// laid out back into the input so pointer hits, vertical caret moves and the
// input method work on exactly what is on screen.
#pragma once

#include "input/text_input.h"
#include "qui/element.h"

#include <QRectF>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// What an input shows at this moment, with the caret, the selection and the
// composition translated into the display text.
struct TextInputDisplay {
    std::string text;
    // The content is empty and the placeholder is shown.
    bool is_placeholder = false;
    std::size_t caret = 0;
    // Empty for masked and empty inputs: they show no selection.
    ByteRange selection;
    std::optional<ByteRange> marked;
};

TextInputDisplay text_input_display(const TextInput& input);

// Where byte `offset` of a masked input's content falls in its bullet text.
std::size_t masked_display_offset(std::string_view content, std::size_t offset);

// The result of one layout pass, in window coordinates.
struct TextInputLayout {
    std::vector<LaidOutLine> lines;
    // The top of each line, parallel to `lines`.
    std::vector<double> line_tops;
    std::vector<QRectF> selection_rects;
    std::optional<QRectF> caret;
    // Where the text starts: the element's left edge minus the scroll.
    double origin_x = 0;
    double height = 0;
};

inline constexpr double kCaretWidth = 1.5;
// How much longer the highlight of a row is drawn when its line break is selected.
inline constexpr double kSelectedLineBreakWidth = 6;

class TextInputElement : public qui::Element {
public:
    explicit TextInputElement(std::shared_ptr<TextInput> input);

    bool measures_itself() const override { return true; }
    // The container's full width, and the height of the text shaped at that width.
    std::optional<QSizeF> measure(std::optional<double> width, std::optional<double> height) override;
    void after_layout(qui::LayoutPass& pass) override;
    void paint_content(qui::PaintContext& context) override;

    const TextInput& input() const { return *input_; }
    const TextInputLayout& text_layout() const { return layout_; }

private:
    struct Shaped {
        double width = 0;
        std::vector<LaidOutLine> lines;
        double height = 0;
    };
    const Shaped& shaped_for(double width);

    std::shared_ptr<TextInput> input_;
    TextInputDisplay display_;
    std::optional<Shaped> shaped_;
    TextInputLayout layout_;
};

}  // namespace quillery
