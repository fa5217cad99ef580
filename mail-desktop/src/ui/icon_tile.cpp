/*
 * Draws an icon centred in a raised, rounded square, and supplies the theme-dependent border tint
 * that the menu panel and separator use too.
 */
#include "ui/icon_tile.h"

#include "theme/theme.h"
#include "ui/icons.h"

namespace quillery {

qui::Hsla raised_border(double alpha) {
    const Theme& theme = current_theme();
    const auto a = static_cast<float>(alpha);
    return theme.dark ? qui::white().alpha_mul(a) : theme.ink.alpha_mul(a);
}

qui::Div icon_tile(std::string_view icon_name, double size, std::optional<qui::Hsla> icon_color) {
    const Theme& theme = current_theme();
    // Corners and icon follow the size: a 40 px tile gets 12 px corners and a 16.8 px icon.
    return qui::div()
        .flex()
        .flex_row()
        .flex_shrink_0()
        .items_center()
        .justify_center()
        .size(size)
        .rounded(0.3 * size)
        .bg(theme.surface)
        .border(1)
        .border_color(raised_border(0.16))
        .shadow({{theme.ink.alpha_mul(0.14f), 0, 2, 6, 0, false}})
        .child(icon(icon_name, 0.42 * size, icon_color.value_or(theme.accent)));
}

}  // namespace quillery
