/*
 * Turns pointer, keyboard and menu input into changes of one shared selection state. Presses and
 * moves become offsets through the hit test, the state functions move anchor and head, and notify
 * follows a change that has to show. The handlers and menu entries hold their own shared handle to
 * the state, so they can run after the function that built them has returned. The blocks must all
 * be registered in the pass before the area is built, since their list is copied there.
 */
#include "text_selection/selectable_text.h"

#include "i18n/translator.h"
#include "input/text_input_context_menu.h"
#include "qui/clipboard.h"
#include "qui/window.h"
#include "ui/shortcut_label.h"
#include "ui/dropdown.h"

#include <memory>
#include <vector>

namespace quillery {

namespace {

using StateHandle = std::shared_ptr<SelectionState>;

void take_focus(SelectionState& state, qui::Window& window) {
    if (state.focus_handle) state.focus_handle->focus(window);
}

void close_menu(SelectionState& state) {
    state.menu_position.reset();
    state.notify();
}

void on_left_press(SelectionState& state, const qui::MouseDownEvent& event, qui::Window& window) {
    // The press sets anchor, head and the dragging flag together; the move handler later relies on
    // that flag to tell whether this press may drag.
    press_at(state, hit_test(state, event.position), event.click_count, event.modifiers.shift);
    take_focus(state, window);
    state.notify();
}

void on_right_press(SelectionState& state, const qui::MouseDownEvent& event, qui::Window& window) {
    // Anchor and head stay as they are, so the menu's copy entry acts on the selection that was
    // there before the right press. Clearing the flag keeps later moves from changing it.
    state.menu_position = event.position;
    state.dragging = false;
    take_focus(state, window);
    state.notify();
}

qui::AnyElement menu_entry(std::string id, const char* label, std::string icon, std::string_view keystroke,
                           bool enabled, std::function<void()> run) {
    return qui::into_element(DropdownItem{
        .on_click = [run = std::move(run)](const qui::ClickEvent&, qui::Window&) { run(); },
        .icon = std::move(icon),
        .trailing_text = shortcut_label(keystroke),
        .label = QString::fromStdString(tr(label)),
        .id = std::move(id),
        .disabled = !enabled});
}

qui::AnyElement context_menu(const StateHandle& state, QPointF at) {
    std::vector<qui::AnyElement> entries;
    // Whether copying is enabled is settled when the menu is built, from the selection at that
    // moment. Each entry does its work first and then closes the menu, which also notifies.
    entries.push_back(menu_entry("selection-copy", "Copia", "doc.on.doc", "cmd-c", state->has_selection(), [state] {
        copy_selection(*state);
        close_menu(*state);
    }));
    entries.push_back(menu_entry("selection-all", "Seleziona tutto", "text.alignleft", "cmd-a", true, [state] {
        select_all(*state);
        close_menu(*state);
    }));
    return context_menu_at_point(at, std::move(entries), [state](qui::Window&) { close_menu(*state); });
}

}  // namespace

void copy_selection(const SelectionState& state) {
    const std::string text = selected_text(state);
    // The text can be empty although anchor and head differ, for instance when the selection
    // covers only the gap between two blocks.
    if (text.empty()) return;
    qui::write_clipboard({QString::fromStdString(text), std::nullopt});
}

qui::Div selectable_text(qui::Window& window, qui::AnyElement content, const SelectionPass& pass, const qui::Entity<SelectionState>& state) {
    SelectionState& current = *state;
    // Copies the list of blocks but shares their layout objects, so what the elements record later
    // in layout and paint is visible to hit tests on the state.
    current.blocks = *pass.blocks;
    // Created on the first render and then kept, so later renders track the same handle.
    if (!current.focus_handle) current.focus_handle.emplace();
    window.record_rendered_view(current.entity_id());

    // A reference here, but each lambda below captures it by value and so owns a share of the
    // state.
    const StateHandle& shared = state.shared();
    qui::Div area =
        qui::div()
            .track_focus(*current.focus_handle)
            .key_context("SelectableText")
            .on_action("text_input::Copy", [shared](const qui::Action&, qui::Window&) { copy_selection(*shared); })
            .on_action("text_input::SelectAll",
                       [shared](const qui::Action&, qui::Window&) {
                           select_all(*shared);
                           shared->notify();
                       })
            .on_mouse_down(qui::MouseButton::Left,
                           [shared](const qui::MouseDownEvent& event, qui::Window& w) {
                               on_left_press(*shared, event, w);
                           })
            .on_mouse_down(qui::MouseButton::Right,
                           [shared](const qui::MouseDownEvent& event, qui::Window& w) {
                               on_right_press(*shared, event, w);
                           })
            .capture_mouse_move([shared](const qui::MouseMoveEvent& event, qui::Window&) {
                // Both conditions are needed: the button may be held after a double click, which
                // does not drag, and the flag may still be set when a move arrives without the
                // button.
                if (event.pressed_button != qui::MouseButton::Left || !shared->dragging) return;
                // The head changes only when the pointer reaches another offset, so moves within
                // one character cause no notification.
                if (drag_to(*shared, hit_test(*shared, event.position))) shared->notify();
            })
            .capture_any_mouse_up([shared](const qui::MouseUpEvent& event, qui::Window&) {
                // Ends the drag only; anchor and head keep the selection that was reached.
                if (event.button == qui::MouseButton::Left) shared->dragging = false;
            })
            .child(std::move(content));
    // Added after the content, as the last child, and only while a menu position is set.
    if (current.menu_position) std::move(area).child(context_menu(shared, *current.menu_position));
    return area;
}

}  // namespace quillery
