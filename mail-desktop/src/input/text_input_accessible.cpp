/*
 * Gives assistive technology a UTF-16 view of a text input: offsets cross to and from the model's
 * UTF-8 bytes through the input's own conversions.
 */
#include "input/text_input_accessible.h"

#include "qui/input_handler.h"

namespace quillery {

QString TextInputAccessibleText::text() const {
    // One bullet replaces each UTF-16 unit, so a masked text's length still agrees with the
    // offsets caret() and selection() report.
    const QString content = QString::fromStdString(input_->text());
    // A password is never read out, only its length shown.
    return input_->masked ? QString(content.size(), QChar(0x2022)) : content;
}

int TextInputAccessibleText::caret() const { return static_cast<int>(input_->offset_to_utf16(input_->caret())); }

qui::TextRange TextInputAccessibleText::selection() const { return input_->selected_range_utf16(); }

void TextInputAccessibleText::select(qui::TextRange range) {
    const ByteRange bytes = input_->range_from_utf16(range);
    input_->select_range(bytes.start, bytes.end);
}

void TextInputAccessibleText::replace(qui::TextRange range, const QString& text) {
    input_->replace_text(range, text.toStdString());
}

}  // namespace quillery
