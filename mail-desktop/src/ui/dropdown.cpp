#include "ui/dropdown.h"

#include "qui/overlay.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "ui/anchored_popover.h"
#include "ui/icon_tile.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/motion.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr double kPanelSlide = 6;
// Below this the panel overlaps its trigger rather than shrink further.
constexpr double kShortestPanel = 120;

// The row of a picker that shows the current choice.
qui::Element* chosen_row(const std::vector<qui::AnyElement>& rows) {
    for (const qui::AnyElement& row : rows)
        if (const qui::Interactivity* inter = row ? row->interactivity_if_any() : nullptr;
            inter && inter->accessible.selected.value_or(false))
            return row.get();
    return nullptr;
}

// A picker opens on its current choice, whether the mouse or a key opened
// it: that row is shown mid-panel and takes the focus, so the arrows walk on
// from it and its neighbours show on both sides.
void open_on_choice(DropdownState& state, std::vector<qui::AnyElement>& rows, qui::Window& window) {
    const bool opening = std::exchange(state.opening, false);
    qui::Element* chosen = chosen_row(rows);
    if (!chosen) return;
    chosen->interactivity().focus = state.chosen_focus;
    if (!opening) return;
    state.panel_scroll.scroll_to_element(chosen->element_id(), true);
    state.chosen_focus.focus(window);
}

// Short of room on both sides of the trigger, the panel takes the roomier one's height, so that it does not cover it.
double panel_height(const std::string& id, const qui::Window& window) {
    const auto trigger = window.bounds_of(id);
    if (!trigger) return kMenuPanelHeight;
    return std::clamp(popover_room(*trigger, window.size()), kShortestPanel, kMenuPanelHeight);
}

// A screen reader hears the trigger as a button that opens a menu.
qui::AnyElement accessible_trigger(qui::AnyElement shown, bool open) {
    if (!shown) return shown;
    qui::Interactivity& inter = shown->interactivity();
    if (inter.role == qui::AccessibleRole::None) inter.role = qui::AccessibleRole::Button;
    inter.accessible.expanded = open;
    inter.accessible.has_popup = true;
    return shown;
}

}  // namespace

void close_dropdown(DropdownState& state) {
    state.open = false;
    state.notify();
}

std::optional<qui::FocusHandle> toggle_dropdown(DropdownState& state) {
    state.open = !state.open;
    state.opening = state.open;
    state.notify();
    if (state.open) return state.focus_handle;
    return std::nullopt;
}

qui::AnyElement Dropdown::render(qui::Window& window) {
    const DropdownStateHandle state =
        window.element_state<DropdownState>(id, [] { return std::make_shared<DropdownState>(); });
    qui::Div root = qui::div().id(id).relative();
    if (shrinkable) std::move(root).min_w(0);
    else std::move(root).flex_shrink_0();
    std::move(root).child(
        qui::div()
            .id(id + "-trigger")
            .min_w(0)
            .cursor_pointer()
            .on_click([state](const qui::ClickEvent&, qui::Window& w) {
                w.stop_propagation();
                if (const auto focus = toggle_dropdown(*state)) focus->focus(w);
            })
            .child(accessible_trigger(trigger(state->open), state->open)));
    if (!state->open || !menu) return qui::into_element(std::move(root));

    std::vector<qui::AnyElement> rows = menu(state, window);
    open_on_choice(*state, rows, window);
    qui::Div panel = dropdown_panel(menu_width)
                         .max_h(panel_height(id, window))
                         .track_focus(state->focus_handle)
                         .track_scroll(state->panel_scroll)
                         // Escape closes it, and so does a key that would close the window under it (Ctrl+W).
                         .layer({.dismiss = [state](qui::Window&) { close_dropdown(*state); }})
                         .on_mouse_down_out([state, trigger_id = id + "-trigger"](const qui::MouseDownEvent& event,
                                                                                  qui::Window& w) {
                             // The trigger's own click closes it; closing here too would reopen it.
                             const auto trigger_bounds = w.bounds_of(trigger_id);
                             if (!trigger_bounds || !trigger_bounds->contains(event.position)) close_dropdown(*state);
                         })
                         .children(std::move(rows));
    const double slide = open_upward ? kPanelSlide : -kPanelSlide;
    panel = qui::with_animation<qui::Div>(std::move(panel), id + "-panel",
                                          ui::motion::ease_out_animation(std::chrono::milliseconds(170)),
                                          [slide](qui::Div& p, double progress) {
                                              p.style().opacity = progress;
                                              p.style().transform.dy = slide * (1 - progress);
                                          });
    std::move(root).child(anchored_popover(qui::into_element(std::move(panel)), align_right, open_upward));
    return qui::into_element(std::move(root));
}

Dropdown new_dropdown(std::string id, QString label, std::optional<std::string> icon, ButtonVariant variant,
                      ButtonSize size, bool selected) {
    Dropdown dropdown;
    dropdown.trigger = [button_id = id + "-button", label = std::move(label), icon = std::move(icon), variant, size,
                        selected](bool open) {
        Button button(button_id, variant, size);
        button.label = label;
        button.icon = icon;
        button.trailing_icon = open ? "chevron.up" : "chevron.down";
        button.selected = selected;
        // Cut only when the dropdown is shrinkable: otherwise it always gets the room it asks.
        button.shrink_label = true;
        return qui::into_element(std::move(button));
    };
    dropdown.id = std::move(id);
    return dropdown;
}

qui::AnyElement DropdownItem::render(qui::Window&) {
    const Theme& theme = current_theme();
    qui::Div row = qui::div()
                       .id(id)
                       .flex()
                       .flex_row()
                       .flex_shrink_0()
                       .items_center()
                       .gap(12)
                       .px(12)
                       .py(large_icon ? 8 : 10)
                       .rounded(12)
                       .text_color(destructive ? theme.danger : theme.text)
                       .role(qui::AccessibleRole::MenuItem)
                       .accessible_name(label)
                       .accessible_selected(selected)
                       .accessible_disabled(disabled);
    if (description) std::move(row).accessible_description(*description);
    if (disabled) {
        std::move(row).opacity(0.45);
    } else {
        const qui::Hsla tint = theme.dark ? qui::white().alpha_mul(0.05f) : theme.ink.alpha_mul(0.05f);
        std::move(row).cursor_pointer()
            .hover([tint](qui::StyleSetter& s) { s.bg(tint); })
            .on_click([state = dropdown_state, handler = std::move(on_click)](const qui::ClickEvent& event,
                                                                             qui::Window& window) {
                window.stop_propagation();
                if (state) close_dropdown(*state);
                if (handler) handler(event, window);
            });
    }
    row.add_child(std::move(leading));
    if (icon) {
        if (large_icon) std::move(row).child(icon_tile(*icon, 40));
        else std::move(row).child(qui::div().flex().w(18).flex_shrink_0().justify_center().child(quillery::icon(*icon, 14)));
    }
    // Under a second line the mark sits at the end of the label's, so that
    // the second line keeps the row's whole width.
    const bool mark_by_label = selected && description;
    qui::Div column = qui::div().flex().flex_col().flex_1().min_w(0).gap(1);
    if (mark_by_label) {
        std::move(column).child(qui::div().flex().flex_row().items_center().gap(12).child(
            qui::text(std::move(label)).font_weight(480).truncate().flex_1().min_w(0)).child(
            quillery::icon("checkmark", 12, theme.accent)));
    } else {
        std::move(column).child(qui::text(std::move(label)).font_weight(480).truncate());
    }
    if (description) {
        qui::Text line = qui::text(std::move(*description)).text_size(12).font_weight(380).text_color(theme.text_muted);
        if (one_line_description) std::move(line).truncate();
        std::move(column).child(std::move(line));
    }
    std::move(row).child(std::move(column));
    if (trailing_text) std::move(row).child(qui::text(std::move(*trailing_text)).text_size(12).text_color(theme.text_muted));
    if (selected && !mark_by_label) std::move(row).child(quillery::icon("checkmark", 12, theme.accent));
    return qui::into_element(std::move(row));
}

}  // namespace quillery
