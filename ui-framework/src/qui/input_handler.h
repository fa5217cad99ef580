#pragma once

#include <QRectF>
#include <QString>
#include <Qt>
#include <optional>

namespace qui {

// A range of UTF-16 code units in an input's text.
struct TextRange {
    int start = 0, end = 0;
    bool empty() const { return start == end; }
    bool operator==(const TextRange&) const = default;
};

// What a text-editing element offers the input method and typed text. The
// focused input registers one while it paints; the window routes committed
// and composed text and the input method's queries to it.
class InputHandler {
public:
    virtual ~InputHandler() = default;
    virtual std::optional<TextRange> selected_range() = 0;
    virtual std::optional<TextRange> marked_range() = 0;
    virtual QString text_in_range(TextRange range) = 0;
    // Replaces `range` (the marked text, else the selection, when unset) with text.
    virtual void replace_text_in_range(std::optional<TextRange> range, const QString& text) = 0;
    // Replaces like above and marks the new text as being composed;
    // `selection` is relative to the new text.
    virtual void replace_and_mark_text_in_range(std::optional<TextRange> range, const QString& text,
                                                std::optional<TextRange> selection) = 0;
    virtual void unmark_text() = 0;
    // Window coordinates of a range, for placing the input method's window.
    virtual std::optional<QRectF> bounds_for_range(TextRange range) = 0;
    // What the input method should know of the text, e.g. that it is a hidden
    // password. A handler registered again with other hints has them re-read.
    virtual Qt::InputMethodHints input_method_hints() const { return Qt::ImhNone; }
};

}  // namespace qui
