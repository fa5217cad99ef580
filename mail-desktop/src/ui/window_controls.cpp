/*
 * Draws the window's own title bar parts: the caption buttons and the strips that react to presses
 * like a title bar. The buttons act on the window passed to their click handler, with closing sent
 * through an action instead of a direct call. Both strips share one press handler, which tells a
 * drag from a double click. The strips and the button group are positioned absolutely, so their
 * sizes have to agree with one another.
 */
#include "ui/window_controls.h"

#include "ui/accessible.h"
#include "ui/action_names.h"
#include "i18n/translator.h"
#include "qui/window.h"
#include "ui/icon_tile.h"
#include "ui/icons.h"

namespace quillery {

namespace {

// The hue is given as a fraction of the full circle, hence the division: 355 degrees becomes about
// 0.986.
qui::Hsla close_hover_red() { return qui::hsla(355.0f / 360.0f, 0.863f, 0.488f, 1.0f); }

// A double click asks for the title bar's double-click action. The framework
// leaves moving a frameless window to its owner, so a single press starts the
// system move.
void on_title_press(const qui::MouseDownEvent& event, qui::Window& window) {
    // The count arrives with each press, so the first press of a double click has already gone
    // through the branch below and asked for a move before the second one lands here.
    if (event.click_count >= 2) {
        window.titlebar_double_click();
    } else {
        window.start_system_move();
    }
}

QString control_name(WindowControl kind) {
    switch (kind) {
        case WindowControl::Close: return QString::fromStdString(tr("Chiudi"));
        case WindowControl::Maximize: return QString::fromStdString(tr("Ingrandisci"));
        case WindowControl::Minimize: return QString::fromStdString(tr("Riduci"));
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets
    // compilers warn when a new control lacks a name.
    return {};
}

}  // namespace

// The button shows just an icon, so the name for assistive technology is attached from its kind.
// The danger flag affects the hover colours alone and is independent of the kind.
qui::AnyElement caption_button(const Theme& theme, std::string id, std::string icon_name, WindowControl kind,
                               bool danger) {
    const bool dark = theme.dark;
    qui::Hsla overlay = dark ? qui::hsla(0, 0, 1, 0.07f) : theme.ink;
    // The light overlay is the theme's ink at 6 % of its alpha; the dark one is already white at 7
    // % and must not be scaled again.
    if (!dark) overlay.a *= 0.06f;
    // Copied so that the hover callback, which runs later, holds no reference to the theme.
    const qui::Hsla text = theme.text;
    qui::Div button = qui::div()
                          .id(std::move(id))
                          .w(40)
                          .h(kCaptionButtonHeight)
                          .flex()
                          .items_center()
                          .justify_center()
                          .rounded(8)
                          .text_color(theme.text_secondary)
                          .cursor_pointer()
                          .hover([danger, overlay, text](qui::StyleSetter& s) {
                              if (danger) {
                                  s.bg(close_hover_red()).text_color(qui::hsla(0, 0, 1, 1));
                              } else {
                                  s.bg(overlay).text_color(text);
                              }
                          })
                          .on_click([kind](const qui::ClickEvent&, qui::Window& window) {
                              switch (kind) {
                                  case WindowControl::Minimize: window.minimize(); break;
                                  case WindowControl::Maximize: window.toggle_maximize(); break;
                                  case WindowControl::Close:
                                      // Dispatched as an action, so closing from this button takes
                                      // the same route as any other source of CloseWindow.
                                      window.dispatch_action({std::string(actions::CloseWindow), {}});
                                      break;
                              }
                          })
                          .child(icon(icon_name, 14));
    return accessible(qui::into_element(std::move(button)), qui::AccessibleRole::Button, control_name(kind));
}

// The group is 3 × 40 px of buttons plus two 2 px gaps, 124 px, and sits 8 px from the right edge.
// It therefore covers the last 132 px of the window. The maximise icon follows the window's state
// at the time of building.
qui::AnyElement window_controls(qui::Window& window, double top) {
    const Theme& theme = current_theme();
    return qui::into_element(
        qui::div()
            .absolute()
            .top(top)
            .right(8)
            .flex()
            .flex_row()
            .gap(2)
            .child(caption_button(theme, "win-min", "minus", WindowControl::Minimize, false))
            .child(caption_button(theme, "win-max", window.is_maximized() ? "square.grid.2x2" : "display",
                                  WindowControl::Maximize, false))
            .child(caption_button(theme, "win-close", "xmark", WindowControl::Close, true)));
}

// Ends 140 px before the right edge, which clears the 132 px of the caption buttons by 8 px.
// Widening or adding a button means raising that inset too, or the strip would overlap the group.
qui::AnyElement title_strip(qui::AnyElement content) {
    qui::Div strip = qui::div()
                         .id("title-strip")
                         .absolute()
                         .top(0)
                         .left(0)
                         .right(140)
                         .h(36)
                         .flex()
                         .flex_row()
                         .items_center()
                         .px(12)
                         .on_mouse_down(qui::MouseButton::Left, on_title_press);
    strip.add_child(std::move(content));
    return qui::into_element(std::move(strip));
}

// Maps the theme onto the colours of the framework's menu bar. The result is a plain set of
// values, so it has to be made again after a theme change.
qui::MenuBarColors menu_bar_colors(const Theme& theme) {
    qui::MenuBarColors colors;
    colors.text = theme.text;
    colors.disabled_text = theme.text_muted;
    colors.highlight_background = theme.accent_soft;
    colors.panel_background = theme.surface;
    colors.border = raised_border(0.14);
    colors.separator = raised_border(0.2);
    return colors;
}

// Has no content or background: it exists to take presses over the top 40 px of the sidebar, and
// its width has to be passed in step with the sidebar's.
qui::AnyElement sidebar_title_strip(double width) {
    return qui::into_element(qui::div()
                                 .id("sidebar-title-strip")
                                 .absolute()
                                 .top(0)
                                 .left(0)
                                 .w(width)
                                 .h(40)
                                 .on_mouse_down(qui::MouseButton::Left, on_title_press));
}

}  // namespace quillery
