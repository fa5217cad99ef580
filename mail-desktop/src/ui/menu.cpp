/*
 * Builds the panel that pop-up menus and pickers put their rows in, plus the caption and the line
 * that divide those rows, in the current theme's colours.
 */
#include "ui/menu.h"

#include "theme/theme.h"
#include "ui/icon_tile.h"
#include "ui/tooltip.h"

namespace quillery {

qui::Div dropdown_panel(double width) {
    const Theme& theme = current_theme();
    // Dropdown::render sets max_h again from the room around its trigger; the limit here stands
    // for callers that set none.
    return qui::div()
        .id("dropdown-panel")
        .flex()
        .flex_col()
        .w(width)
        .max_h(kMenuPanelHeight)
        .overflow_y_scroll()
        .p(8)
        .rounded(20)
        .bg(theme.surface)
        .border(1)
        .border_color(raised_border(0.14))
        .shadow(floating_shadows())
        .text_size(14)
        .font_weight(480)
        .text_color(theme.text)
        .arrow_group(qui::ArrowAxis::Vertical, true)
        .role(qui::AccessibleRole::Menu);
}

// Neither gives way in a panel taller than its limit: the panel scrolls instead.
qui::Div menu_section_label(QString text) {
    return qui::div().flex_shrink_0().pt(6).pb(4).px(12).text_size(12).text_color(current_theme().text_muted).role(
        qui::AccessibleRole::Label).child(std::move(text));
}

qui::Div menu_separator() {
    // One px of line between 8 px paddings, 17 px in all.
    return qui::div().flex_shrink_0().py(8).child(qui::div().w_full().h(1).bg(raised_border(0.2)));
}

}  // namespace quillery
