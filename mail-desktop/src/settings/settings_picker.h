// The settings row whose control is a drop-down of fixed choices. The row
// shows the label of the first option equal to the current value ("—" when
// none is), marks every equal option, and hands the picked value to the
// page's handler; it never changes the setting itself.
#pragma once

#include "settings/settings_rows.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

template <class V>
struct PickerOption {
    V value;
    QString label;  // shown as given
};

template <class V>
using PickHandler = std::function<void(Shell&, const V&, qui::Window&)>;

// The index of the first option whose value equals `current`.
template <class V>
std::optional<std::size_t> first_matching_option(const V& current, const std::vector<PickerOption<V>>& options) {
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].value == current) return i;
    return std::nullopt;
}

// One item of the picker's menu, with its pick already bound to the view.
struct PickerItem {
    QString label;
    bool selected = false;
    std::function<void(qui::Window&)> pick;
};

qui::AnyElement picker_row_of(const SettingsContext& context, std::string id, const char* title,
                              const char* description, QString shown, std::vector<PickerItem> items, bool disabled);

// `title` and `description` are source texts (description nullptr: none).
template <class V>
qui::AnyElement picker_row(const SettingsContext& context, std::string id, const char* title, const char* description,
                           const V& current, const std::vector<PickerOption<V>>& options, bool disabled,
                           PickHandler<V> handler) {
    const auto match = first_matching_option(current, options);
    QString shown = match ? options[*match].label : QStringLiteral("—");
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    auto shared_handler = std::make_shared<PickHandler<V>>(std::move(handler));
    std::vector<PickerItem> items;
    for (const PickerOption<V>& option : options)
        items.push_back({option.label, option.value == current, [weak, shared_handler, value = option.value](qui::Window& window) {
                             if (auto shell = weak.lock()) (*shared_handler)(*shell, value, window);
                         }});
    return picker_row_of(context, std::move(id), title, description, std::move(shown), std::move(items), disabled);
}

}  // namespace quillery
