// Pop-up pickers and menus: a trigger that opens a floating panel of items.
// The open flag lives in the window under the dropdown's id, not in the view.
#pragma once

#include "qui/div.h"
#include "ui/button.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

struct DropdownState : qui::EntityBase {
    qui::FocusHandle focus_handle;
    // The chosen row of a picker, where the focus goes when it opens.
    qui::FocusHandle chosen_focus;
    qui::ScrollHandle panel_scroll;
    bool open = false;
    // Opened since the panel was last drawn.
    bool opening = false;
};
using DropdownStateHandle = std::shared_ptr<DropdownState>;

void close_dropdown(DropdownState& state);
// The focus handle to move to when the dropdown is now open (the panel's:
// its first frame moves the focus on to the chosen row, when it has one).
std::optional<qui::FocusHandle> toggle_dropdown(DropdownState& state);

struct Dropdown {
    // Called on every render while open; returns the panel's rows.
    std::function<std::vector<qui::AnyElement>(const DropdownStateHandle&, qui::Window&)> menu;
    std::function<qui::AnyElement(bool open)> trigger;
    std::string id;
    float menu_width = 280;
    bool align_right = false;
    bool open_upward = false;
    // The trigger may be narrowed by a row short of room (a new_dropdown's label then ends in an ellipsis).
    bool shrinkable = false;

    qui::AnyElement render(qui::Window& window);
};

// A dropdown whose trigger is a button ("{id}-button") showing the label and a
// chevron pointing down while closed and up while open. The caller sets `menu`.
Dropdown new_dropdown(std::string id, QString label, std::optional<std::string> icon, ButtonVariant variant,
                      ButtonSize size, bool selected);

struct DropdownItem {
    DropdownStateHandle dropdown_state{};  // closed when the item is clicked
    std::function<void(const qui::ClickEvent&, qui::Window&)> on_click{};
    qui::AnyElement leading{};
    std::optional<std::string> icon{};
    std::optional<QString> description{};
    std::optional<QString> trailing_text{};
    QString label{};
    std::string id{};
    bool large_icon = false;
    // The description is one token (an address) that is cut with "…" rather than wrapped mid-word.
    bool one_line_description = false;
    bool selected = false;
    bool destructive = false;
    bool disabled = false;

    // Consumes the item's handler, leading element and texts.
    qui::AnyElement render(qui::Window& window);
};

}  // namespace quillery
