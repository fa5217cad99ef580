// A captioned form row: caption, the input's box and an optional hint. The
// caller passes texts already translated.
#pragma once

#include "qui/div.h"
#include "input/text_field.h"

#include <QString>
#include <optional>

namespace quillery {

// A screen reader names the first entry inside `element` by the caption shown
// beside it and reads the hint (else the placeholder) as its description.
void caption_entry(qui::Element& element, const QString& caption, const std::optional<QString>& hint);

qui::Div form_field(qui::Window& window, QString caption, std::optional<QString> hint, const TextInputHandle& input);
// The same row around a box of the caller's making that holds the entry.
qui::Div captioned_box(QString caption, std::optional<QString> hint, qui::Div box);

}  // namespace quillery
