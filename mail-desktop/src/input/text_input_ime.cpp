/*
 * Answers the input method from the TextInput's current state and passes its edits on to it.
 * Ranges come in as UTF-16 offsets, are converted to bytes for the work on the content, and go
 * back as UTF-16. Geometry combines the input's last layout with the element bounds given at
 * construction, so a handler must be registered again when the element moves.
 */
#include "input/text_input_ime.h"

#include "input/text_input_element.h"
#include "qui/window.h"
#include "input/utf8_offsets.h"

#include <algorithm>
#include <utility>

namespace quillery {

TextInputImeHandler::TextInputImeHandler(std::shared_ptr<TextInput> input, QRectF element_bounds)
    : input_(std::move(input)), element_bounds_(element_bounds) {}

std::optional<qui::TextRange> TextInputImeHandler::selected_range() { return input_->selected_range_utf16(); }

std::optional<qui::TextRange> TextInputImeHandler::marked_range() { return input_->marked_range_utf16(); }

QString TextInputImeHandler::text_for_range(qui::TextRange range, qui::TextRange* covered) const {
    const ByteRange bytes = input_->range_from_utf16({std::min(range.start, range.end), std::max(range.start, range.end)});
    // Converts the byte range back, so the caller learns the range that was read and not the one
    // it asked for.
    if (covered) *covered = input_->range_to_utf16(bytes);
    const std::string& content = input_->text();
    return QString::fromUtf8(content.data() + bytes.start, static_cast<qsizetype>(bytes.length()));
}

void TextInputImeHandler::replace_text_in_range(std::optional<qui::TextRange> range, const QString& text) {
    input_->replace_text(range, text.toStdString());
}

void TextInputImeHandler::replace_and_mark_text_in_range(std::optional<qui::TextRange> range, const QString& text,
                                                         std::optional<qui::TextRange> selection) {
    TextInput& input = *input_;
    if (input.read_only) return;
    // An explicit range wins, then the running composition, which the new text replaces, then the
    // selection.
    const ByteRange target =
        range ? input.range_from_utf16(*range) : input.marked_range.value_or(input.selected_range);
    const std::string utf8 = text.toStdString();
    input.replace_and_mark(target, utf8);
    if (selection) {
        // The platform counts within the new text.
        const std::size_t a = target.start + utf8_offset_after_utf16(utf8, selection->start);
        // With target.start 5, text "né" and offset 2, the new text contributes 3 bytes, so the
        // caret lands at byte 8.
        const std::size_t b = target.start + utf8_offset_after_utf16(utf8, selection->end);
        input.selected_range = {std::min(a, b), std::max(a, b)};
        input.notify();
    }
}

void TextInputImeHandler::unmark_text() { input_->marked_range.reset(); }

std::optional<QRectF> TextInputImeHandler::bounds_for_range(qui::TextRange range) {
    const TextInput& input = *input_;
    std::size_t offset = input.offset_from_utf16(static_cast<std::size_t>(std::max(0, range.start)));
    // The layout was shaped from bullets, so a content offset has to be translated before it is
    // compared with line lengths.
    if (input.masked) offset = masked_display_offset(input.text(), offset);
    double above = 0;
    std::size_t line_start = 0;
    for (const LaidOutLine& line : input.last_layout) {
        // An offset equal to a line's end belongs to that line. For "abc" and "de", offset 3 stays
        // on the first line; offset 4 skips it, because the line break counts as one byte, and
        // becomes 0 on the second.
        if (line_start + line.length() >= offset) {
            const QPointF at = line.position_for_offset(offset - line_start);
            return QRectF(element_bounds_.left() + at.x() - input.scroll_x, element_bounds_.top() + above + at.y(), 1,
                          input.line_height);
        }
        // A wrapped line takes several rows, so the height grows by rows and not by lines.
        above += static_cast<double>(line.rows) * input.line_height;
        line_start += line.length() + 1;
    }
    return std::nullopt;
}

int TextInputImeHandler::character_index_for_point(QPointF window_point) const {
    return static_cast<int>(input_->offset_to_utf16(input_->index_for_point(window_point)));
}

Qt::InputMethodHints TextInputImeHandler::input_method_hints() const {
    if (!input_->masked) return Qt::ImhNone;
    return Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
}

void register_text_input_ime(qui::Window& window, std::shared_ptr<TextInput> input, QRectF element_bounds) {
    // Copied before `input` is moved into the handler, as the pointer may be empty afterwards.
    const qui::FocusHandle focus = input->focus_handle;
    window.set_input_handler(focus, std::make_shared<TextInputImeHandler>(std::move(input), element_bounds));
}

}  // namespace quillery
