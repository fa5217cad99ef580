/*
 * Lets the user resize two panes by dragging their dividers. A press on a divider stores its pane
 * in pane_drag; the mouse-move listener on the chosen element then turns the pointer position into
 * a clamped width in the preferences, until a release clears pane_drag. Each drag move redraws at
 * once but delays the save, while a double click restores the default width and saves immediately.
 */
#include "mailbox/panes.h"

#include "mailbox/mailbox_state.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "theme/theme.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr auto kSaveDelay = std::chrono::milliseconds(300);

// Every call raises the shared generation and starts its own timer, and a timer saves only if no
// later call has raised the number again. Three moves within 300 ms start three timers, and only
// the last one saves.
void schedule_width_save(MailboxState& mailbox, Shell& shell) {
    const std::uint64_t generation = ++mailbox.pane_save_generation;
    shell.shell_executor().after(kSaveDelay, [ref = view_ref(shell, mailbox), generation] {
        ref([&](Shell& s, MailboxState& m) {
            if (m.pane_save_generation == generation) s.save_preferences_with_toast();
        });
    });
}

}  // namespace

double shown_sidebar_width(float sidebar_width) { return std::clamp<double>(sidebar_width, 220, 360); }

// With a window 1200 wide and a sidebar of 240 the limit is 1200 - 240 - 420 = 540. At 900 the
// same sum gives 240 and is raised to 300, so the limit never falls below the list's minimum;
// std::clamp in pane_resize_drag needs that, as its upper bound must not be under its lower one.
double largest_list_width(double window_width, float sidebar_width) {
    return std::clamp(window_width - shown_sidebar_width(sidebar_width) - 420, 300.0, 640.0);
}

qui::AnyElement render_resize_handle(Shell& shell, MailboxState& mailbox, Pane pane, double x) {
    const Theme& theme = current_theme();
    const std::string id = pane == Pane::Sidebar ? "sidebar-resize" : "list-resize";
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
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
                                         [ref, pane](const qui::MouseDownEvent&, qui::Window&) {
                                             ref([&](Shell&, MailboxState& m) { m.pane_drag = static_cast<std::uint8_t>(pane); });
                                         })
                          .on_click([ref, pane](const qui::ClickEvent& event, qui::Window&) {
                              ref([&](Shell& s, MailboxState& m) { reset_pane_width(m, s, pane, event.click_count()); });
                          })
                          .child(qui::div().w(2).h_full().group_hover(id, [line = theme.accent_line](qui::StyleSetter& s) {
                              s.bg(line);
                          }));
    // Dragged with the pointer only: a screen reader or the keyboard has nothing to press here.
    return qui::into_element(std::move(handle));
}

void listen_for_pane_drag(Shell& shell, MailboxState& mailbox, qui::Div& element, Pane pane) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    const std::string id = element.element_id();
    std::move(element)
        .capture_mouse_move([ref, pane, id](const qui::MouseMoveEvent& event, qui::Window& w) {
            ref([&](Shell& s, MailboxState& m) {
                if (m.pane_drag != static_cast<std::uint8_t>(pane)) return;
                // A release that the mouse-up listener did not see leaves pane_drag set, so a move
                // with no button pressed ends the drag too; otherwise the divider would go on
                // following the pointer.
                if (!event.pressed_button) {
                    m.pane_drag.reset();
                    return;
                }
                // The bounds are looked up on each move, so the offset stays right if the element
                // has shifted; without bounds the offset is 0.
                const auto bounds = w.bounds_of(id);
                pane_resize_drag(m, s, pane, event.position.x() - (bounds ? bounds->left() : 0), w.size().width());
            });
        })
        .capture_any_mouse_up([ref](const qui::MouseUpEvent&, qui::Window&) {
            ref([](Shell&, MailboxState& m) { m.pane_drag.reset(); });
        });
}

void pane_resize_drag(MailboxState& mailbox, Shell& shell, Pane pane, double x, double window_width) {
    Preferences& p = shell.user_preferences();
    if (pane == Pane::Sidebar) p.sidebar_width = static_cast<float>(std::clamp(x, 220.0, 360.0));
    else p.list_width = static_cast<float>(std::clamp(x, 300.0, largest_list_width(window_width, p.sidebar_width)));
    schedule_width_save(mailbox, shell);
    shell.redraw();
}

void reset_pane_width(MailboxState&, Shell& shell, Pane pane, int click_count) {
    if (click_count != 2) return;
    const Preferences defaults = default_preferences();
    if (pane == Pane::Sidebar) shell.user_preferences().sidebar_width = defaults.sidebar_width;
    else shell.user_preferences().list_width = defaults.list_width;
    shell.save_preferences_with_toast();
    shell.redraw();
}

}  // namespace quillery
