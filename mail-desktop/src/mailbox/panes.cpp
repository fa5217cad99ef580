#include "mailbox/panes.h"

#include "app/mail_app.h"
#include "qui/window.h"
#include "theme/theme.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr auto kSaveDelay = std::chrono::milliseconds(300);

void schedule_width_save(MailApp& app) {
    const std::uint64_t generation = ++app.mailbox.pane_save_generation;
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    app.executor.after(kSaveDelay, [weak, generation] {
        auto self = weak.lock();
        if (!self || self->mailbox.pane_save_generation != generation) return;
        self->save_preferences_with_toast();
    });
}

}  // namespace

double shown_sidebar_width(float sidebar_width) { return std::clamp<double>(sidebar_width, 220, 360); }

double largest_list_width(double window_width, float sidebar_width) {
    return std::clamp(window_width - shown_sidebar_width(sidebar_width) - 420, 300.0, 640.0);
}

qui::AnyElement render_resize_handle(const std::shared_ptr<MailApp>& app, Pane pane, double x) {
    const Theme& theme = current_theme();
    const std::string id = pane == Pane::Sidebar ? "sidebar-resize" : "list-resize";
    std::weak_ptr<MailApp> weak = app;
    qui::Div handle = qui::div()
                          .id(id)
                          .group(id)
                          .absolute()
                          .top(0)
                          .bottom(0)
                          .left(x - 3)
                          .w(7)
                          .flex()
                          .justify_center()
                          .cursor(qui::Cursor::ResizeColumn)
                          .not_focusable()
                          .on_mouse_down(qui::MouseButton::Left,
                                         [weak, pane](const qui::MouseDownEvent&, qui::Window&) {
                                             if (auto self = weak.lock()) self->mailbox.pane_drag = static_cast<std::uint8_t>(pane);
                                         })
                          .on_click([weak, pane](const qui::ClickEvent& event, qui::Window&) {
                              if (auto self = weak.lock()) reset_pane_width(*self, pane, event.click_count());
                          })
                          .child(qui::div().w(2).h_full().group_hover(id, [line = theme.accent_line](qui::StyleSetter& s) {
                              s.bg(line);
                          }));
    // Dragged with the pointer only: a screen reader or the keyboard has nothing to press here.
    return qui::into_element(std::move(handle));
}

void listen_for_pane_drag(const std::shared_ptr<MailApp>& app, qui::Div& element, Pane pane) {
    std::weak_ptr<MailApp> weak = app;
    const std::string id = element.element_id();
    std::move(element)
        .capture_mouse_move([weak, pane, id](const qui::MouseMoveEvent& event, qui::Window& w) {
            auto self = weak.lock();
            if (!self || self->mailbox.pane_drag != static_cast<std::uint8_t>(pane)) return;
            if (!event.pressed_button) {
                self->mailbox.pane_drag.reset();
                return;
            }
            const auto bounds = w.bounds_of(id);
            pane_resize_drag(*self, pane, event.position.x() - (bounds ? bounds->left() : 0), w.size().width());
        })
        .capture_any_mouse_up([weak](const qui::MouseUpEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->mailbox.pane_drag.reset();
        });
}

void pane_resize_drag(MailApp& app, Pane pane, double x, double window_width) {
    Preferences& p = app.preferences;
    if (pane == Pane::Sidebar) p.sidebar_width = static_cast<float>(std::clamp(x, 220.0, 360.0));
    else p.list_width = static_cast<float>(std::clamp(x, 300.0, largest_list_width(window_width, p.sidebar_width)));
    schedule_width_save(app);
    app.notify();
}

void reset_pane_width(MailApp& app, Pane pane, int click_count) {
    if (click_count != 2) return;
    const Preferences defaults = default_preferences();
    if (pane == Pane::Sidebar) app.preferences.sidebar_width = defaults.sidebar_width;
    else app.preferences.list_width = defaults.list_width;
    app.save_preferences_with_toast();
    app.notify();
}

}  // namespace quillery
