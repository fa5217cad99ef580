/*
 * Provides the tooltip view, the builder that creates it on request, and the shadows it shares
 * with other floating surfaces.
 */
#include "ui/tooltip.h"

#include "qui/div.h"
#include "theme/theme.h"
#include "ui/icon_tile.h"

namespace quillery {

std::vector<qui::BoxShadow> floating_shadows() {
    const qui::Hsla ink = current_theme().ink;
    return {{ink.alpha_mul(0.08f), 0, 3, 6, 0, false},
            {ink.alpha_mul(0.07f), 0, 11, 11, 0, false},
            {ink.alpha_mul(0.04f), 0, 26, 15, 0, false}};
}

qui::AnyElement Tooltip::render(qui::Window&) {
    const Theme& theme = current_theme();
    // The outer padding is transparent and sets the visible label 8 px right and 10 px down from
    // the view's corner.
    return qui::into_element(qui::div().pl(8).pt(10).child(
        qui::div()
            .id("tooltip-label")
            .font_family(QStringLiteral("Google Sans Flex"))
            .text_size(12)
            .font_weight(480)
            .text_color(theme.text)
            .px(8)
            .py(4)
            .rounded(8)
            .max_w(320)
            .bg(theme.surface)
            .border(1)
            .border_color(raised_border(0.12))
            .shadow(floating_shadows())
            .child(text_)));
}

std::function<qui::AnyView(qui::Window&)> tooltip_for(QString text) {
    // The closure keeps its own text and copies it into a new Tooltip at each call, so it can be
    // called repeatedly.
    return [text = std::move(text)](qui::Window&) -> qui::AnyView { return std::make_shared<Tooltip>(text); };
}

}  // namespace quillery
