/*
 * Turns the button values into element trees, reading the installed theme at each render. A render
 * lays out the root, applies the colours of the variant or state, attaches tooltip and click, then
 * adds the icons and text in visual order. Click handlers are moved out of the value and wrapped
 * so that the click stops at the button, which means a value is good for one render. Hover setters
 * hold copies of their colours because they run after render has returned.
 */
#include "ui/button.h"

#include "qui/div.h"
#include "qui/text.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/tooltip.h"

namespace quillery {

namespace {

struct SizeMetrics {
    double height, padding_x, radius, font_size;
};

// The final return repeats Medium and serves only values outside the enum.
SizeMetrics metrics(ButtonSize size) {
    switch (size) {
        case ButtonSize::Small: return {32, 12, 12, 13};
        case ButtonSize::Medium: return {38, 16, 14, 14};
        case ButtonSize::Large: return {44, 20, 14, 15};
    }
    return {38, 16, 14, 14};
}

// Faint lines and overlays: `ink` in the light theme, white in the dark one.
qui::Hsla faint(const Theme& theme, float alpha) {
    return theme.dark ? qui::white().with_alpha(alpha) : theme.ink.alpha_mul(alpha);
}

// The same scheme as `faint`, with a slightly stronger alpha on dark: 0.07 against 0.06.
qui::Hsla hover_overlay(const Theme& theme) { return theme.dark ? qui::white().with_alpha(0.07f) : theme.ink.alpha_mul(0.06f); }

qui::BoxShadow raised_shadow(const Theme& theme) {
    return {.color = theme.ink.alpha_mul(0.14f), .offset_x = 0, .offset_y = 2, .blur = 6, .spread = 0, .inset = false};
}

// `selected` matters only for Secondary and Ghost; Primary and Danger keep their own text colour.
qui::Hsla button_text_color(const Theme& theme, const Button& b) {
    switch (b.variant) {
        case ButtonVariant::Primary: return theme.white;
        case ButtonVariant::Danger: return theme.danger;
        case ButtonVariant::Secondary:
        case ButtonVariant::Ghost: return b.selected ? theme.accent : theme.text;
    }
    return theme.text;
}

// Sets fill, border, shadow and hover for the variant. Hover is added only when enabled, so a
// disabled button doesn't react to the pointer.
void apply_variant(qui::Div& root, const Theme& theme, const Button& b) {
    const bool enabled = !b.disabled;
    switch (b.variant) {
        case ButtonVariant::Primary:
            std::move(root).bg(enabled ? theme.accent_600 : theme.neutral_grey).shadow(primary_button_shadows(theme, enabled));
            if (enabled) std::move(root).hover([c = theme.accent_800](qui::StyleSetter& s) { s.bg(c); });
            break;
        case ButtonVariant::Secondary:
            std::move(root).bg(theme.dark ? theme.surface_subtle : theme.surface)
                .border(1)
                .border_color(faint(theme, 0.16f))
                .shadow({raised_shadow(theme)});
            // Secondary answers hover through its text colour and keeps its fill; the other
            // variants change the fill.
            if (enabled) std::move(root).hover([c = theme.accent](qui::StyleSetter& s) { s.text_color(c); });
            break;
        case ButtonVariant::Ghost:
            if (enabled) std::move(root).hover([c = hover_overlay(theme)](qui::StyleSetter& s) { s.bg(c); });
            break;
        case ButtonVariant::Danger:
            std::move(root).bg(theme.danger_soft);
            if (enabled) std::move(root).hover([c = theme.danger_soft.alpha_mul(0.7f)](qui::StyleSetter& s) { s.bg(c); });
            break;
    }
    // A disabled Primary already shows its state by the grey fill and missing shadows, so only the
    // others are faded.
    if (b.disabled && b.variant != ButtonVariant::Primary) std::move(root).opacity(0.48);
}

void attach_click(qui::Div& root, std::optional<ClickHandler> handler) {
    // An absent handler attaches nothing, so a click on such a button isn't stopped here and can
    // reach what lies around it.
    if (handler) std::move(root).on_click(stopping_propagation(std::move(*handler)));
}

void attach_tooltip(qui::Div& root, const std::optional<QString>& text) {
    if (text) std::move(root).tooltip(tooltip_for(*text));
}

}  // namespace

// The first shadow is an inner glow in the light accent shade, the second a drop shadow, black on
// dark and the deepest accent shade on light.
std::vector<qui::BoxShadow> primary_button_shadows(const Theme& theme, bool enabled) {
    if (!enabled) return {};
    return {
        {.color = theme.accent_300.alpha_mul(0.48f), .offset_x = 0, .offset_y = 6, .blur = 14, .spread = 0, .inset = true},
        {.color = theme.dark ? qui::black().with_alpha(0.45f) : theme.accent_950.alpha_mul(0.28f),
         .offset_x = 0, .offset_y = 2, .blur = 6, .spread = 0, .inset = false},
    };
}

// The two margins add up to 0, so the neighbours don't move.
void pressed_offset(qui::StyleSetter& style) { style.mt(1.5).mb(-1.5); }

qui::AnyElement Button::render(qui::Window& window) {
    const Theme& theme = current_theme();
    const SizeMetrics m = metrics(size);
    const qui::Hsla text_color = button_text_color(theme, *this);

    auto root = qui::div()
                    .id(id)
                    .flex()
                    .flex_row()
                    .flex_shrink_0()
                    .items_center()
                    .gap(8)
                    .h(m.height)
                    .px(m.padding_x)
                    .rounded(m.radius)
                    .text_size(m.font_size)
                    .font_weight(480)
                    .text_color(text_color)
                    .whitespace_nowrap()
                    .role(qui::AccessibleRole::Button)
                    .accessible_disabled(disabled);
    if (align_start) std::move(root).justify_start(); else std::move(root).justify_center();
    if (full_width) std::move(root).w_full();
    apply_variant(root, theme, *this);
    // Attached before the disabled check, so a disabled button can still explain itself.
    attach_tooltip(root, tooltip);
    // A disabled button gets no pointer cursor, no pressed offset and no click handler, so its
    // handler can't run.
    if (!disabled) {
        std::move(root).cursor_pointer().active(pressed_offset);
        attach_click(root, std::move(handler));
    }

    if (icon && animate_icon && !disabled) {
        // The hover state is looked up under a key made from the id, "send" giving "send-motion",
        // so animated buttons in one window need distinct ids. The handler records hover changes
        // in it, and the icon is drawn from its hovered_at.
        const auto motion = ui::motion::hover_state(window, id + "-motion");
        std::move(root).on_hover([motion](bool hovered, qui::Window&) { ui::motion::set_hovered(*motion, hovered); });
        std::move(root).child(ui::motion::icon_motion({.name = *icon, .size = 14}, motion->hovered_at));
    } else if (icon) {
        std::move(root).child(quillery::icon(*icon, 14));
    }
    // flex_shrink(1) undoes the flex_shrink_0 set above. Both the button and the text need
    // min_w(0), since a flex item otherwise won't go below the width of its content.
    if (label && shrink_label) std::move(root).flex_shrink(1).min_w(0).child(qui::text(*label).min_w(0).truncate());
    else if (label) std::move(root).child(qui::text(*label));
    // Takes the variant's text colour at 48% of its alpha, so it follows `selected` but not the
    // hover colour.
    if (trailing_icon) std::move(root).child(quillery::icon(*trailing_icon, 10, text_color.alpha_mul(0.48f)));
    return qui::into_element(std::move(root));
}

// A given `color` applies at rest only; on hover the icon takes the theme's text colour.
qui::AnyElement IconButton::render(qui::Window&) {
    const Theme& theme = current_theme();
    auto root = qui::div()
                    .id(id)
                    .flex()
                    .flex_shrink_0()
                    .items_center()
                    .justify_center()
                    .size(size)
                    .rounded(12)
                    .text_color(color.value_or(theme.text_secondary))
                    .cursor_pointer()
                    .hover([bg = hover_overlay(theme), fg = theme.text](qui::StyleSetter& s) { s.bg(bg).text_color(fg); })
                    .role(qui::AccessibleRole::Button)
                    .child(quillery::icon(icon, icon_size));
    attach_tooltip(root, tooltip);
    attach_click(root, std::move(on_click));
    return qui::into_element(std::move(root));
}

qui::AnyElement SquareButton::render(qui::Window&) {
    const Theme& theme = current_theme();
    auto root = qui::div()
                    .id(id)
                    .flex()
                    .flex_shrink_0()
                    .items_center()
                    .justify_center()
                    .size(38)
                    .rounded(14)
                    .cursor_pointer()
                    .active(pressed_offset)
                    .role(qui::AccessibleRole::Button);
    // The active state borrows the look of a Primary button and has no hover change; the inactive
    // one resembles Secondary.
    if (active) {
        std::move(root).bg(theme.accent_600).text_color(theme.white).shadow(primary_button_shadows(theme, true));
    } else {
        std::move(root).bg(theme.surface)
            .text_color(theme.text)
            .border(1)
            .border_color(faint(theme, 0.16f))
            .shadow({raised_shadow(theme)})
            .hover([c = theme.accent](qui::StyleSetter& s) { s.text_color(c); });
    }
    std::move(root).child(quillery::icon(icon, 15));
    attach_tooltip(root, tooltip);
    attach_click(root, std::move(on_click));
    return qui::into_element(std::move(root));
}

}  // namespace quillery
