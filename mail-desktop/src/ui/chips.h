// The clickable chip of a choice or an applied criterion (filter bar, editors,
// settings). A plain value filled by the view at every render.
#pragma once

#include "qui/element.h"
#include "ui/click_handler.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillery {

struct FilterPill {
    std::string id;
    QString label;
    std::optional<std::uint64_t> count{};
    std::optional<std::string> icon{};
    std::optional<std::string> trailing_icon{};
    qui::AnyElement avatar{};
    std::optional<qui::Hsla> dot{};
    bool active = false;
    std::optional<ClickHandler> on_click{};

    // Children from left to right: avatar, dot, icon, label, trailing icon,
    // count (omitted when 0).
    qui::AnyElement render(qui::Window& window);
};

}  // namespace quillery
