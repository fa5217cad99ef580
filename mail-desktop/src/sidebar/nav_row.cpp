#include "sidebar/nav_row.h"

#include "ui/accessible.h"
#include "qui/text.h"
#include "theme/theme.h"

namespace quillery {

namespace {

qui::Div layer(qui::Hsla background) {
    return qui::div().absolute().top(-1).left(-1).right(-1).bottom(-1).rounded(12).bg(background);
}

}  // namespace

std::shared_ptr<Hover> motion_state_for(qui::Window& window, const std::string& element_id) {
    return ui::motion::hover_state(window, element_id + "-motion");
}

NavRowBase nav_row_base(qui::Window& window, const std::string& element_id, bool selected) {
    const Theme& theme = current_theme();
    std::shared_ptr<Hover> state = motion_state_for(window, element_id);
    HoverState copy = update_motion_state(*state, selected);
    qui::Div selection = layer(theme.surface).border(1).border_color(theme.border).shadow(
        {{theme.ink.alpha_mul(0.06f), 0, 1, 4, 0, false}});
    qui::Div row = qui::div()
                       .id(element_id)
                       .flex()
                       .flex_row()
                       .items_center()
                       .flex_shrink_0()
                       .gap(12)
                       .px(12)
                       .h(38)
                       .rounded(12)
                       .cursor_pointer()
                       .relative()
                       .border(1)
                       .border_color(qui::hsla(0, 0, 0, 0))
                       .on_hover([state](bool hovered, qui::Window&) { update_hover_state(*state, hovered); })
                       .child(ui::motion::hover_motion(copy, qui::into_element(layer(theme.surface_hover))))
                       .child(ui::motion::selection_motion(copy, selected, qui::into_element(std::move(selection))));
    row.interactivity().role = qui::AccessibleRole::ListItem;
    row.interactivity().accessible.selected = selected;
    return {std::move(row), copy};
}

qui::Div nav_row(qui::Window& window, const std::string& element_id, const QString& label,
                 std::optional<std::string> icon_name, std::uint64_t count, bool selected,
                 std::optional<qui::Hsla> dot) {
    const Theme& theme = current_theme();
    NavRowBase base = nav_row_base(window, element_id, selected);
    qui::Div row = std::move(base.row).text_color(theme.text);
    if (icon_name)
        std::move(row).child(qui::div()
                                 .w(20)
                                 .flex_shrink_0()
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .justify_center()
                                 .relative()
                                 .text_color(selected ? theme.accent : theme.text_secondary)
                                 .child(ui::motion::icon_motion({.name = *icon_name, .size = 16}, base.motion.hovered_at)));
    std::move(row).child(nav_row_label(label, selected));
    if (dot) std::move(row).child(nav_dot(*dot));
    std::move(row).child(qui::div().flex_1());
    if (count != 0) std::move(row).child(nav_count(count, selected));
    row.interactivity().accessible_name = count != 0 ? label + QStringLiteral(", ") + nav_count_text(count) : label;
    return row;
}

qui::AnyElement nav_row_label(const QString& text, bool selected) {
    return qui::into_element(qui::text(text)
                                 .relative()
                                 .min_w(0)
                                 .flex_shrink(1)
                                 .truncate()
                                 .text_size(15)
                                 .font_weight(selected ? 480 : 380));
}

QString nav_count_text(std::uint64_t count) {
    return count >= 1000 ? QStringLiteral("999+") : QString::number(count);
}

qui::AnyElement nav_count(std::uint64_t count, bool selected) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::text(nav_count_text(count))
                                 .relative()
                                 .flex_shrink_0()
                                 .text_size(13)
                                 .font_weight(480)
                                 .text_color(selected ? theme.accent : theme.text_muted));
}

qui::AnyElement nav_dot(qui::Hsla color) {
    return qui::into_element(qui::div().relative().size(6).flex_shrink_0().rounded(9999).bg(color));
}

}  // namespace quillery
