// The Appearance page: the theme with its miniature windows, the accent
// swatches, and sample controls that show the accent and react to nothing.
#include "settings/settings_pages.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/chips.h"
#include "ui/icons.h"

#include <array>

namespace quillery {

namespace {

// One choice of the theme card. The label serves as translation key and as part of the element id,
// so the first entry's id is "theme-Sistema"; changing a label changes both.
struct ThemeOption {
    Appearance value;
    const char* label;  // source text, also the element id's suffix
};
// The array's order is the order on screen; the value stored on a click comes from the entry, not
// from its position.
constexpr std::array<ThemeOption, 3> kThemeOptions{
    {{Appearance::system, "Sistema"}, {Appearance::light, "Chiaro"}, {Appearance::dark, "Scuro"}}};

// The miniatures' fixed colours, light and dark.
struct MockColors {
    // Packed as 0xRRGGBB and converted with srgb_to_hsla when drawn. They do not follow the
    // current theme, so the dark miniature stays dark while the app is light.
    std::uint32_t window, sidebar_bar, panel, first_bar, second_bar;
};
constexpr MockColors kLightMock{0xF2F3F6, 0xD4D4D8, 0xFFFFFF, 0x161618, 0xE4E4E7};
constexpr MockColors kDarkMock{0x18191C, 0x3A3A42, 0x1D1E21, 0xEDEEF0, 0x3A3A42};

// A bar never wider than its column: in the narrow halves of the "Sistema"
// thumbnail the panel is narrower than its longest bar.
qui::Div bar(double width, double height, std::uint32_t rgb) {
    // The radius is far beyond half the bar's height, which asks for fully rounded ends. Refusing
    // to shrink keeps the bars at their height when the column is short.
    return qui::div().w(width).max_w(qui::pct(100)).h(height).flex_shrink_0().rounded(9999).bg(srgb_to_hsla(rgb));
}

// Draws a sidebar of four short bars beside a panel with two text bars and a button shape. The
// greys come from the fixed palettes; only the button's colour is computed, by building the theme
// for this mode and accent, so it changes as soon as another accent is chosen. The corners are
// left to the caller, because a half window needs only its outer ones rounded.
qui::Div mock_window(bool dark, std::uint8_t accent) {
    const MockColors& c = dark ? kDarkMock : kLightMock;
    qui::Div sidebar = qui::div().flex().flex_col().flex_shrink_0().p(8).gap(5);
    for (int i = 0; i < 4; ++i) std::move(sidebar).child(bar(26, 4, c.sidebar_bar));
    return qui::div()
        .flex()
        .flex_row()
        .flex_1()
        .h_full()
        .gap(6)
        .overflow_hidden()
        .bg(srgb_to_hsla(c.window))
        .child(std::move(sidebar))
        .child(qui::div()
                   .flex()
                   .flex_col()
                   .flex_1()
                   .mt(8)
                   .mr(8)
                   .mb(8)
                   .p(8)
                   .gap(5)
                   .rounded(6)
                   .bg(srgb_to_hsla(c.panel))
                   .child(bar(40, 5, c.first_bar))
                   .child(bar(60, 4, c.second_bar))
                   .child(qui::div().w(28).max_w(qui::pct(100)).h(10).flex_shrink_0().rounded(3).bg(
                       build_theme(dark, accent).accent)));
}

// The system option shows a light half and a dark half side by side, each rounded only on its
// outer edge so that they meet in a straight line. The radius of 15 lies one unit inside the frame
// of 16 that theme_card draws around it.
qui::AnyElement theme_thumbnail(Appearance option, std::uint8_t accent) {
    if (option == Appearance::system)
        return qui::into_element(qui::div()
                                     .flex()
                                     .flex_row()
                                     .size_full()
                                     .child(mock_window(false, accent).rounded_tl(15).rounded_bl(15))
                                     .child(mock_window(true, accent).rounded_tr(15).rounded_br(15)));
    return qui::into_element(mock_window(option == Appearance::dark, accent).rounded(15));
}

// Lays out the theme options as a row of radio buttons, with the stored preference as the selected
// one. Nothing is selected locally: a click only calls the Shell, and the mark moves when the page
// is built again from the changed preference.
qui::AnyElement theme_card(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const Preferences& p = context.shell.user_preferences();
    const auto accent = static_cast<std::uint8_t>(p.accent);
    // Click handlers hold the Shell weakly, so elements that are still around do not keep it
    // alive. If it is already gone, lock() gives null and the click does nothing.
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    qui::Div row = qui::div().flex().flex_row().p(16).gap(16);
    for (const ThemeOption& option : kThemeOptions) {
        const bool current = p.appearance == option.value;
        qui::Div choice = qui::div()
                              .id(std::string("theme-") + option.label)
                              .flex()
                              .flex_col()
                              .flex_1()
                              .items_center()
                              .gap(8)
                              .cursor_pointer()
                              .on_click([weak, value = option.value](const qui::ClickEvent&, qui::Window&) {
                                  // The handler captures the option's value by copy and passes its
                                  // number on, so the numbering of Appearance must match what
                                  // set_appearance expects.
                                  if (auto shell = weak.lock()) shell->set_appearance(static_cast<std::size_t>(value));
                              })
                              .child(qui::div()
                                         .flex()
                                         .w_full()
                                         .h(104)
                                         .rounded(16)
                                         .overflow_hidden()
                                         .border(current ? 2 : 1)
                                         .border_color(current ? theme.accent : theme.border)
                                         .child(theme_thumbnail(option.value, accent)))
                              .child(qui::text(tr_q(option.label))
                                         .font_weight(current ? 480 : 380)
                                         .text_color(current ? theme.accent : theme.text));
        // A plain div says nothing to assistive technology by itself, so role, name and checked
        // state are set by hand. This has to happen before the choice is moved into the row.
        choice.interactivity().role = qui::AccessibleRole::RadioButton;
        choice.interactivity().accessible_name = tr_q(option.label);
        choice.interactivity().accessible.checked = current;
        std::move(row).child(std::move(choice));
    }
    return settings_card(tr_q("Tema"), std::nullopt, qui::into_element(std::move(row)));
}

// Builds one radio button per accent. The loop index is the accent's number throughout: for i = 2
// the label is kAccentLabels[2], the colour comes from build_theme with accent 2 and a click calls
// set_accent(2). The labels and the enum behind the preference must therefore keep the same order.
qui::AnyElement accent_card(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const auto current_accent = static_cast<std::size_t>(context.shell.user_preferences().accent);
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    qui::Div row = qui::div().flex().flex_row().py(16).px(12).gap(12);
    for (std::size_t i = 0; i < kAccentCount; ++i) {
        const bool current = i == current_accent;
        // The bare pointer is read as a C string below, so each label must end with a null
        // character.
        const char* label = kAccentLabels[i].data();
        // The colour is built for the mode now in use, so the swatch shows the accent as it would
        // look in the current theme.
        qui::Div swatch = qui::div()
                              .size(30)
                              .rounded(9999)
                              .flex()
                              .items_center()
                              .justify_center()
                              .bg(build_theme(theme.dark, static_cast<std::uint8_t>(i)).accent);
        if (current) std::move(swatch).child(icon("checkmark", 12, qui::white()));
        // The ring has a border of 2 in both cases and is merely transparent when not selected, so
        // choosing an accent moves nothing. Of its 38 units the border takes 4, which leaves a gap
        // of 2 on each side of the 30 wide swatch.
        qui::Div choice = qui::div()
                              .id(std::string("accent-") + label)
                              .flex()
                              .flex_col()
                              .flex_1()
                              .items_center()
                              .gap(6)
                              .cursor_pointer()
                              .on_click([weak, i](const qui::ClickEvent&, qui::Window&) {
                                  if (auto shell = weak.lock()) shell->set_accent(i);
                              })
                              .child(qui::div()
                                         .size(38)
                                         .rounded(9999)
                                         .flex()
                                         .items_center()
                                         .justify_center()
                                         .border(2)
                                         .border_color(current ? theme.text_alt.alpha_mul(0.9f) : qui::Hsla{0, 0, 0, 0})
                                         .child(std::move(swatch)))
                              .child(qui::text(tr_q(label))
                                         .text_size(12)
                                         .text_color(current ? theme.text : theme.text_secondary));
        // The same accessibility settings as in theme_card, again made before the move. The
        // selection is thus reported as state and not only by the tick and the ring.
        choice.interactivity().role = qui::AccessibleRole::RadioButton;
        choice.interactivity().accessible_name = tr_q(label);
        choice.interactivity().accessible.checked = current;
        std::move(row).child(std::move(choice));
    }
    return settings_card(tr_q("Colore principale"), tr_q("Usato per pulsanti, selezioni e link."),
                         qui::into_element(std::move(row)));
}

// Uses the app's real buttons, pill and badge, so the samples follow the chosen accent without
// colours of their own. The controls are given no click handlers. The row is positioned relative
// so that the absolute shield fills exactly this row, and the shield is the last child so that it
// lies over the samples; a sample added after it would not be covered.
qui::AnyElement preview_card(const SettingsContext& context) {
    qui::Window& window = context.window;
    qui::Div row = qui::div()
                       .relative()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(8)
                       .p(16)
                       .inert()
                       .child(Button("preview-reply", ButtonVariant::Primary, ButtonSize::Medium)
                                  .with_label(tr_q("Rispondi"))
                                  .with_icon("arrowshape.turn.up.left")
                                  .render(window))
                       .child(Button("preview-forward", ButtonVariant::Secondary, ButtonSize::Medium)
                                  .with_label(tr_q("Inoltra"))
                                  .with_icon("arrowshape.turn.up.right")
                                  .render(window))
                       .child(FilterPill{.id = "preview-unread", .label = tr_q("Non lette"), .active = true}.render(window))
                       .child(status_badge(tr_q("Nuovo"), Tone::Accent))
                       // Takes the pointer so the samples show no hover and take no clicks (nor the focus).
                       .child(qui::div()
                                  .id("preview-shield")
                                  .absolute()
                                  .inset_0()
                                  .block_clicks());
    return settings_card(tr_q("Anteprima"), std::nullopt, qui::into_element(std::move(row)));
}

}  // namespace

// Each card reads the preferences for itself, so the three depend on each other only for their
// order on the page. The preview comes last, below the choices whose effect it shows.
SettingsBlocks render_appearance_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(theme_card(context));
    blocks.push_back(accent_card(context));
    blocks.push_back(preview_card(context));
    return blocks;
}

}  // namespace quillery
