// What the main window draws every frame, bottom to top: sidebar card, main
// column with the page, title strips, top search, sheet, status toast and
// caption buttons.
#include "ui/accessible.h"
#include "app/actions.h"
#include "app/mail_app.h"
#include "app/page_router.h"
#include "ui/raised_card.h"
#include "ui/window_controls.h"
#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "outbox/undo_send_bar.h"
#include "palette/palette.h"
#include "palette/top_search.h"
#include "sidebar/sidebar.h"
#include "mailbox/panes.h"
#include "qui/animation.h"
#include "qui/app.h"
#include "qui/appearance.h"
#include "qui/overlay.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/layers.h"
#include "ui/motion.h"

#include <algorithm>
#include <optional>

namespace quillery {

namespace {

// Builds the toast pill and centres it over the main column, since the outer box runs from the
// sidebar's right edge to the window's right edge. The pill is a raised_card() that takes its
// icon, text and close button as children.
qui::AnyElement toast_layer(const std::shared_ptr<MailApp>& app, const Toast& toast, double sidebar_width,
                            qui::Window& window) {
    const Theme& theme = current_theme();
    const bool error = toast.kind == ToastKind::Error;
    // The click handler holds a weak pointer, so an element that outlives its frame does not keep
    // MailApp alive.
    std::weak_ptr<MailApp> weak = app;
    const std::uint64_t id = toast.id;
    IconButton close{[weak, id](const qui::ClickEvent&, qui::Window&) {
                         auto self = weak.lock();
                         // The id is compared because the toast may have been replaced since this
                         // button was drawn: a click meant for toast 3 must not dismiss toast 4.
                         if (!self || !self->toast || self->toast->id != id) return;
                         self->toast.reset();
                         self->notify();
                     },
                     std::nullopt, "xmark", "toast-close", 26, 11};
    qui::Div pill = raised_card("toast", theme)
                        .max_w(560)
                        .relative()
                        .child(icon(error ? "exclamationmark.triangle.fill" : "checkmark.circle.fill", 14,
                                    error ? theme.warning : theme.success))
                        .child(qui::text(QString::fromStdString(toast.text)).flex_shrink(1).min_w(0).text_size(13).text_color(theme.text))
                        .child(accessible(close.render(window), qui::AccessibleRole::Button,
                                          QString::fromStdString(tr("Chiudi"))));
    // An error is exposed as an alert and other kinds as a notification, with the full text as the
    // name, so assistive tools get the difference that the icon and its colour show on screen.
    pill.interactivity().role = error ? qui::AccessibleRole::Alert : qui::AccessibleRole::Notification;
    pill.interactivity().accessible_name = QString::fromStdString(toast.text);
    // The toast's id is part of the animation key, so a toast that replaces another is animated
    // under a key of its own. The pill fades in while rising 10 px: at p = 0.5 it has opacity 0.5
    // and sits 5 px low, at p = 1 it rests in place. The top offset works because the pill is
    // positioned relative.
    qui::Div rising = qui::with_animation(std::move(pill), "toast-" + std::to_string(id),
                                          qui::Animation{std::chrono::milliseconds(230)}, [](qui::Div& e, double p) {
                                              e.style().opacity = p;
                                              e.style().inset.top = qui::px(10 * (1 - p));
                                          });
    return qui::into_element(qui::div()
                                 .absolute()
                                 .left(sidebar_width)
                                 .right(0)
                                 .bottom(20)
                                 .flex()
                                 .flex_row()
                                 .justify_center()
                                 .child(std::move(rising)));
}

// Collects what the sidebar needs from MailApp: the expanded accounts, the demo's hover flag and
// the callback for a new label. The callback closes an open message menu before it opens the label
// sheet.
SidebarInputs sidebar_inputs(const std::shared_ptr<MailApp>& app) {
    return {app->expanded_accounts, app->demo_sidebar_hover, [weak = std::weak_ptr<MailApp>(app)] {
                if (auto self = weak.lock()) {
                    self->mailbox.message_menu.reset();
                    open_new_label_sheet(self->label_editor, *self, {});
                }
            }};
}

// The 8 px padding is on the outer column, so the card is inset from the window's top, bottom and
// left edges while the column itself keeps exactly the given width.
qui::AnyElement sidebar_column(const std::shared_ptr<MailApp>& app, double width, qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Hsla shadow = theme.ink;
    // Multiplied rather than assigned, so any transparency the theme's ink already has is kept.
    shadow.a *= 0.06f;
    return qui::into_element(qui::div()
                                 .flex_shrink_0()
                                 .w(width)
                                 .h_full()
                                 .pt(8)
                                 .pb(8)
                                 .pl(8)
                                 .child(qui::div()
                                            .id("sidebar-card")
                                            .size_full()
                                            .rounded(18)
                                            .border(1)
                                            .border_color(theme.border)
                                            .bg(theme.background_alt)
                                            .shadow({{shadow, 0, 2, 16, 0, false}})
                                            .overflow_hidden()
                                            .child(render_sidebar(*app, sidebar_inputs(app), window))));
}

}  // namespace

// The shared look of a floating pill; the caller adds the children and any width limit. The left
// padding is 14 against 6 elsewhere, which gives leading text or an icon more room than a button
// at the right end.
qui::Div raised_card(std::string id, const Theme& theme) {
    // A dark theme gets a white line at 14% opacity, a light one the ink colour scaled to 14% of
    // its alpha.
    qui::Hsla border = theme.dark ? qui::hsla(0, 0, 1, 0.14f) : theme.ink.alpha_mul(0.14f);
    const std::vector<qui::BoxShadow> shadows{{theme.ink.alpha_mul(0.08f), 0, 3, 6, 0, false},
                                              {theme.ink.alpha_mul(0.07f), 0, 11, 11, 0, false},
                                              {theme.ink.alpha_mul(0.04f), 0, 26, 15, 0, false}};
    return qui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .items_center()
        .gap(10)
        .pt(6)
        .pr(6)
        .pb(6)
        .pl(14)
        .rounded(14)
        .bg(theme.surface)
        .border(1)
        .border_color(border)
        .shadow(shadows);
}

// Builds the whole tree anew from MailApp's current state. The order of the children matters:
// later ones paint over earlier ones unless a child is lifted to a layer, and the Tab order
// follows the tree. MailApp must be owned by a shared_ptr, because the handlers are built from
// shared_from_this().
qui::AnyElement MailApp::render(qui::Window& win) {
    window = &win;
    auto self = std::static_pointer_cast<MailApp>(shared_from_this());
    system_dark = qui::detect_appearance() == qui::Appearance::Dark;
    // Must come before current_theme() is read, or this frame would be drawn with the colours of
    // the previous appearance.
    apply_appearance(preferences, system_dark);
    const Theme& theme = current_theme();
    // The clamp affects only what is drawn: a stored width of 500 shows as 360 and one of 100 as
    // 220, while the preference stays as it was.
    const double sidebar_width = std::clamp<double>(preferences.sidebar_width, 220, 360);
    const bool searching = !search_text().empty();
    // A search counts as a list page whatever the section, so its background is the surface colour
    // too.
    const bool list_page = section.is_mail_list() || searching;

    qui::Div root = qui::div()
                        .id("mail-app")
                        .key_context("MailApp")
                        .track_focus(focus)
                        .size_full()
                        .relative()
                        .flex()
                        .flex_row()
                        .font_family("Google Sans Flex")
                        .font_weight(380)
                        .text_size(14)
                        .line_height(qui::LineHeight::factor(1.252))
                        .text_color(theme.text)
                        .bg(list_page ? theme.surface : theme.background);
    register_root_actions(root, self);

    // The menu bar keeps its own copy of the colours, so they are set again on each render to
    // follow a theme change.
    if (menu_bar) menu_bar->colors = menu_bar_colors(theme);
    qui::Div page = qui::div().flex().flex_1().min_w(0).h_full().child(render_page(self, win));
    // The fade below is keyed by this string, so a redraw within the same section keeps its key
    // and only a change of key stands for a new page.
    const std::string key = "section-" + page_animation_key(section);
    // The menu bar, while shown, takes the title strip the search field sits in.
    std::optional<TopSearch> search;
    // The result has two parts that join the tree at different places: the field goes in first,
    // for the Tab order, and the band only after the main column. Both are left out while the menu
    // bar is shown.
    if (!menu_bar || !menu_bar->is_shown()) search = render_top_search(*this, palette, palette_input, win);
    // The title strip's controls come first in the tree, so first in the Tab
    // order; lifted, they still paint above the page.
    if (search) std::move(root).child(qui::lifted(std::move(search->field), layers::kTitleStrip));
    std::move(root).child(qui::lifted(window_controls(win), layers::kWindowControls));
    std::move(root).child(sidebar_column(self, sidebar_width, win))
        .child(qui::div()
                   .id("main-column")
                   .relative()
                   .flex()
                   .flex_1()
                   .min_w(0)
                   .h_full()
                   .child(ui::motion::fade_in(qui::into_element(std::move(page)), key, std::chrono::milliseconds(230)))
                   .child(title_strip(menu_bar ? qui::into_element(menu_bar.shared()) : nullptr)))
        .child(sidebar_title_strip(sidebar_width))
        .child(render_resize_handle(*self, mailbox, Pane::Sidebar, sidebar_width));
    // The drag is listened for on the root, which fills the window, so it can be followed after
    // the pointer has left the resize handle.
    listen_for_pane_drag(*self, mailbox, root, Pane::Sidebar);
    if (search) std::move(root).child(std::move(search->band));
    if (sheet) std::move(root).child(qui::lifted(render_sheet_host(self, *sheet, win), layers::kSheet));
    if (palette.open) std::move(root).child(qui::lifted(render_palette(*this, palette, palette_input, search_input, win), layers::kPalette));
    // The undo bar is told whether a toast is showing as well, since both are lifted to the same
    // layer.
    if (auto undo_bar = render_undo_send_toast(*self, outbox, toast.has_value(), win))
        std::move(root).child(qui::lifted(std::move(undo_bar), layers::kToast));
    if (toast) std::move(root).child(qui::lifted(toast_layer(self, *toast, sidebar_width, win), layers::kToast));
    return qui::into_element(std::move(root));
}

}  // namespace quillery
