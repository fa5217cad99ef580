// A row of mutually exclusive options; the selected one sits on a raised pill
// that fades in where the selection moves. The caller keeps the value and
// re-renders with the one its callback received.
#pragma once

#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/click_handler.h"
#include "ui/motion.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

namespace segmented_detail {
qui::Div container(std::string id);
qui::Div option_box(const std::string& option_id, bool selected);
qui::Div label_layer(const QString& label);
}  // namespace segmented_detail

// Option boxes are "{id}-{index}"; the pill animates under "{id}-{index}-pill".
// A click on any option, selected or not, passes its value on.
template <class T>
qui::Div segmented_control(std::string id, const T& current, const std::vector<std::pair<T, QString>>& options,
                           std::function<void(const T&, qui::Window&)> on_change) {
    const auto callback = std::make_shared<std::function<void(const T&, qui::Window&)>>(std::move(on_change));
    auto root = segmented_detail::container(id);
    for (std::size_t index = 0; index < options.size(); ++index) {
        const auto& [value, label] = options[index];
        const std::string option_id = id + "-" + std::to_string(index);
        const bool selected = value == current;
        auto box = segmented_detail::option_box(option_id, selected);
        std::move(box).on_click(stopping_propagation([callback, value](const qui::ClickEvent&, qui::Window& window) {
            if (*callback) (*callback)(value, window);
        }));
        if (selected) {
            const Theme& theme = current_theme();
            auto pill = qui::div().absolute().inset_0().rounded(8).bg(theme.surface).shadow(
                {{.color = theme.ink.alpha_mul(0.1f), .offset_x = 0, .offset_y = 1, .blur = 4, .spread = 0, .inset = false}});
            std::move(box).child(ui::motion::fade_in(qui::into_element(std::move(pill)), option_id + "-pill",
                                          std::chrono::milliseconds(170)));
        }
        std::move(root).child(std::move(box).child(segmented_detail::label_layer(label)));
    }
    return root;
}

}  // namespace quillery
