// What a focused TextInput answers the platform's input method: plain typing,
// dead keys, the character palette and compositions with provisional
// ("marked") text, all exchanged in UTF-16 offsets and converted here.
#pragma once

#include "input/text_input.h"
#include "qui/input_handler.h"

#include <QRectF>
#include <QString>
#include <Qt>
#include <memory>
#include <optional>

namespace qui {
class Window;
}

namespace quillery {

class TextInputImeHandler : public qui::InputHandler {
public:
    // `element_bounds`: where the input's element was painted, in window coordinates.
    TextInputImeHandler(std::shared_ptr<TextInput> input, QRectF element_bounds);

    std::optional<qui::TextRange> selected_range() override;
    bool selection_reversed() const { return input_->selection_reversed; }
    std::optional<qui::TextRange> marked_range() override;
    QString text_in_range(qui::TextRange range) override { return text_for_range(range, nullptr); }
    // The text of the range, widened to whole characters; `covered` receives
    // the range actually returned. A reversed range is read forwards.
    QString text_for_range(qui::TextRange range, qui::TextRange* covered) const;
    void replace_text_in_range(std::optional<qui::TextRange> range, const QString& text) override;
    void replace_and_mark_text_in_range(std::optional<qui::TextRange> range, const QString& text,
                                        std::optional<qui::TextRange> selection) override;
    void unmark_text() override;
    // A 1 px wide rectangle at the start of the range, for the candidate window.
    std::optional<QRectF> bounds_for_range(qui::TextRange range) override;
    int character_index_for_point(QPointF window_point) const;
    // Password inputs keep their text out of the input method's prediction and
    // learning; other inputs ask for nothing special.
    Qt::InputMethodHints input_method_hints() const override;

    const TextInput& input() const { return *input_; }

private:
    std::shared_ptr<TextInput> input_;
    QRectF element_bounds_;
};

// Makes the input the target of the window's input method while it has focus.
void register_text_input_ime(qui::Window& window, std::shared_ptr<TextInput> input, QRectF element_bounds);

}  // namespace quillery
