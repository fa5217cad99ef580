/*
 * Builds a captioned form row as a flex column and ties the caption to the entry for screen
 * readers. form_field makes the standard box and passes it to captioned_box, which labels the
 * entry before box and caption are moved into the column.
 */
#include "input/form_field.h"

#include "qui/text.h"
#include "theme/theme.h"

namespace quillery {

void caption_entry(qui::Element& element, const QString& caption, const std::optional<QString>& hint) {
    if (auto* inter = element.interactivity_if_any(); inter && inter->role == qui::AccessibleRole::TextInput) {
        qui::Interactivity& entry = element.interactivity();
        // Read before the name is overwritten below: without a hint, the entry's former accessible
        // name becomes its description.
        entry.accessible.description = hint.value_or(entry.accessible_name);
        entry.accessible_name = caption;
        return;
    }
    for (auto& child : element.child_elements()) caption_entry(*child, caption, hint);
}

qui::Div form_field(qui::Window& window, QString caption, std::optional<QString> hint, const TextInputHandle& input) {
    return captioned_box(std::move(caption), std::move(hint), input_box(window, input));
}

qui::Div captioned_box(QString caption, std::optional<QString> hint, qui::Div box) {
    const Theme& theme = current_theme();
    caption_entry(box, caption, hint);
    qui::Div column = qui::div()
                          .flex()
                          .flex_col()
                          .gap(6)
                          .min_w(0)
                          .child(qui::text(std::move(caption)).font_weight(480).text_color(theme.text))
                          .child(std::move(box));
    // Added last so that the hint stands under the box.
    if (hint) std::move(column).child(qui::text(std::move(*hint)).text_size(13).text_color(theme.text_secondary));
    return column;
}

}  // namespace quillery
