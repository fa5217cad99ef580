// The keyboard focus walked through a window's own key events: the element
// ids it meets, one a key press.
#pragma once

#include "qui/platform_input.h"
#include "qui/window.h"

#include <optional>
#include <string>
#include <vector>

namespace quillery::test {

// The focused element's id, or that of the nearest element around it that has one.
inline std::string focused_element_id(const qui::Window& window) {
    for (const qui::Element* e = window.focused_element(); e; e = e->parent())
        if (!e->element_id().empty()) return e->element_id();
    return {};
}

// Presses `key` until the focus is back where it started (or `limit` presses).
inline std::vector<std::string> focus_round(qui::testing::PlatformInput& input, const qui::Window& window,
                                            const std::string& key, std::size_t limit = 80) {
    const std::optional<qui::FocusHandle> start = window.focused();
    std::vector<std::string> met;
    while (met.size() < limit) {
        input.key(key);
        met.push_back(focused_element_id(window));
        if (window.focused() == start) break;
    }
    return met;
}

}  // namespace quillery::test
