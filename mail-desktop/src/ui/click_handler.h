// The click handler type of the kit's widgets. A widget with its own handler
// inside something clickable keeps the click to itself.
#pragma once

#include "qui/events.h"
#include "qui/window.h"

#include <functional>

namespace quillery {

using ClickHandler = std::function<void(const qui::ClickEvent&, qui::Window&)>;

inline ClickHandler stopping_propagation(ClickHandler handler) {
    return [handler = std::move(handler)](const qui::ClickEvent& event, qui::Window& window) {
        window.stop_propagation();
        if (handler) handler(event, window);
    };
}

}  // namespace quillery
