// The fields of the account sheets: a press on a field's box outside the text
// focuses the input with the caret at the end of its text; a press on the
// text places the caret where it lands, as in any input.
#pragma once

#include "input/text_input.h"
#include "qui/div.h"
#include "qui/entity.h"

#include <QString>
#include <optional>
#include <string>

namespace quillery {

// The input of a field's box, named `input_id` (its text "<input_id>-text"), taking the free width.
qui::Div field_input(qui::Window& window, const qui::Entity<TextInput>& input, const std::string& input_id);
// Gives `box` the press that puts the caret at the end of the input named `input_id`.
qui::Div caret_at_end_on_press(qui::Div box, const qui::Entity<TextInput>& input, std::string input_id);

// A captioned field: `id` names its box, "<id>-input" its input.
qui::Div account_field(qui::Window& window, const std::string& id, QString caption, std::optional<QString> hint,
                       const qui::Entity<TextInput>& input);

}  // namespace quillery
