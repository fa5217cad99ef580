/*
 * Supplies the parts of segmented_control that do not depend on the option type; the template in
 * the header joins them and adds clicks and the pill.
 */
#include "ui/segmented_control.h"

namespace quillery::segmented_detail {

qui::Div container(std::string id) {
    return qui::div().id(std::move(id)).flex().flex_row().flex_shrink_0().gap(2).p(3).rounded(12).arrow_group(
        qui::ArrowAxis::Horizontal).bg(current_theme().surface_hover);
}

// The box is positioned relative so that the pill's absolute inset_0 covers this one option.
qui::Div option_box(const std::string& option_id, bool selected) {
    const Theme& theme = current_theme();
    auto box = qui::div()
                   .id(option_id)
                   .flex()
                   .flex_row()
                   .items_center()
                   .relative()
                   .px(12)
                   .h(26)
                   .rounded(8)
                   .text_size(13)
                   .font_weight(480)
                   .cursor_pointer()
                   .role(qui::AccessibleRole::RadioButton)
                   .accessible_checked(selected)
                   .text_color(selected ? theme.text : theme.text_secondary);
    // The selected option already has the full text colour, so it needs no hover change.
    if (!selected) std::move(box).hover([c = theme.text](qui::StyleSetter& s) { s.text_color(c); });
    return box;
}

// Added after the pill, so the text is drawn over it.
qui::Div label_layer(const QString& label) { return qui::div().relative().child(qui::text(label)); }

}  // namespace quillery::segmented_detail
