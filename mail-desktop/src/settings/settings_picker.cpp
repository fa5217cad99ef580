/*
 * Turns a ready list of labels and bound picks into a drop-down set in a settings row. The typed
 * values stay in the header's template, so this part needs no copy for each value type.
 */
#include "settings/settings_picker.h"

#include "ui/dropdown.h"

namespace quillery {

qui::AnyElement picker_row_of(const SettingsContext& context, std::string id, const char* title,
                              const char* description, QString shown, std::vector<PickerItem> items, bool disabled) {
    Dropdown dropdown = new_dropdown(id, std::move(shown), std::nullopt, ButtonVariant::Secondary, ButtonSize::Small, false);
    dropdown.menu_width = 260;
    dropdown.align_right = true;
    // The menu closure builds its rows anew at each call, so it reads the items through shared
    // ownership and copies each pick instead of moving it out. A second call then finds the list
    // whole.
    auto shared_items = std::make_shared<std::vector<PickerItem>>(std::move(items));
    dropdown.menu = [id, shared_items](const DropdownStateHandle& state, qui::Window& window) {
        std::vector<qui::AnyElement> rows;
        for (std::size_t i = 0; i < shared_items->size(); ++i) {
            const PickerItem& item = (*shared_items)[i];
            DropdownItem row;
            row.dropdown_state = state;
            row.id = id + "-" + std::to_string(i);
            row.label = item.label;
            row.selected = item.selected;
            row.on_click = [pick = item.pick](const qui::ClickEvent&, qui::Window& w) { pick(w); };
            rows.push_back(row.render(window));
        }
        return rows;
    };
    qui::AnyElement control = disabled_overlay(dropdown.render(context.window), disabled);
    return settings_row(tr_q(title), description ? std::optional<QString>(tr_q(description)) : std::nullopt,
                        std::nullopt, std::move(control));
}

}  // namespace quillery
