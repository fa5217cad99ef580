/*
 * Lays out one form row as a column: the caption, the box input_box draws for the caller's input,
 * then the hint.
 */
#include "ui/form_field.h"

#include "qui/text.h"
#include "theme/theme.h"

namespace quillery {

qui::Div form_field(qui::Window& window, QString caption, std::optional<QString> hint, const TextInputHandle& input) {
    const Theme& theme = current_theme();
    qui::Div column = qui::div()
                          .flex()
                          .flex_col()
                          .gap(6)
                          .min_w(0)
                          .child(qui::text(std::move(caption)).font_weight(480).text_color(theme.text))
                          .child(input_box(window, input));
    // Without a hint no child is added, so no empty gap trails the input.
    if (hint) std::move(column).child(qui::text(std::move(*hint)).text_size(13).text_color(theme.text_secondary));
    return column;
}

}  // namespace quillery
