// A TextInput as a screen reader reads and edits it.
#pragma once

#include "input/text_input.h"
#include "qui/accessible_props.h"

#include <memory>

namespace quillery {

class TextInputAccessibleText final : public qui::AccessibleText {
public:
    explicit TextInputAccessibleText(std::shared_ptr<TextInput> input) : input_(std::move(input)) {}

    QString text() const override;
    int caret() const override;
    qui::TextRange selection() const override;
    void select(qui::TextRange range) override;
    // Edits go through the input's one edit primitive, so undo, the owner's
    // change events and the read-only refusal work as for typing.
    void replace(qui::TextRange range, const QString& text) override;
    bool multi_line() const override { return input_->multiline; }
    bool read_only() const override { return input_->read_only; }
    bool masked() const override { return input_->masked; }

private:
    std::shared_ptr<TextInput> input_;
};

}  // namespace quillery
