/*
 * Renders a chip as a toggle button whose active flag drives both its colours and the checked
 * state given to assistive technology. The optional parts are added in visual order, each only
 * when set. The avatar and the click handler are moved into the element, so the pill has to be
 * filled anew for each render.
 */
#include "ui/chips.h"

#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/icons.h"

namespace quillery {

qui::AnyElement FilterPill::render(qui::Window&) {
    const Theme& theme = current_theme();
    auto pill = qui::div()
                    .id(id)
                    .flex()
                    .flex_row()
                    .items_center()
                    .gap(6)
                    .px(10)
                    .h(26)
                    .rounded(12)
                    .border(1)
                    .flex_shrink_0()
                    .cursor_pointer()
                    .text_size(13)
                    .font_weight(480)
                    .role(qui::AccessibleRole::ToggleButton)
                    .accessible_checked(active);
    if (active) {
        std::move(pill).text_color(theme.accent).bg(theme.accent_soft).border_color(theme.accent_line);
    } else {
        // Only an inactive pill reacts to hover; an active one keeps its accent fill.
        std::move(pill).text_color(theme.text_secondary).bg(theme.surface).border_color(theme.border).hover(
            [c = theme.surface_subtle](qui::StyleSetter& s) { s.bg(c); });
    }

    if (avatar) std::move(pill).child(std::move(avatar));
    if (dot) std::move(pill).child(qui::div().size(7).rounded(9999).bg(*dot).flex_shrink_0());
    if (icon) std::move(pill).child(quillery::icon(*icon, 11));
    std::move(pill).child(qui::div().whitespace_nowrap().child(qui::text(label)));
    // Coloured explicitly, accent or muted, where the leading icon is given no colour of its own.
    if (trailing_icon) std::move(pill).child(quillery::icon(*trailing_icon, 9, active ? theme.accent : theme.text_muted));
    // An unset count and a count of 0 look the same: no number at all.
    if (count && *count != 0) {
        std::move(pill).child(qui::div()
                       .text_color(active ? theme.accent.alpha_mul(0.75f) : theme.text_muted)
                       .child(qui::text(QString::number(*count))));
    }
    // Without a handler the click isn't stopped here and can reach an enclosing element.
    if (on_click) std::move(pill).on_click(stopping_propagation(std::move(*on_click)));
    return qui::into_element(std::move(pill));
}

}  // namespace quillery
