// A captioned form row: caption, the input's box and an optional hint. The
// caller passes texts already translated.
#pragma once

#include "qui/div.h"
#include "ui/text_field.h"

#include <QString>
#include <optional>

namespace quillery {

qui::Div form_field(qui::Window& window, QString caption, std::optional<QString> hint, const TextInputHandle& input);

}  // namespace quillery
