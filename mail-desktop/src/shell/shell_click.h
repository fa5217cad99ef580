// Clicks that act on the shell: a handler outlives the frame that made it,
// so it acts only while the shell lives.
#pragma once

#include "shell/shell.h"
#include "ui/click_handler.h"

#include <functional>
#include <utility>

namespace quillery {

inline ClickHandler on_shell(Shell& shell, std::function<void(Shell&)> act) {
    return [weak = shell.weak_shell(), act = std::move(act)](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) act(*self);
    };
}

// A click that acts on a view's state through its ViewRef.
template <class State, class Fn>
ClickHandler on_view(const ViewRef<State>& ref, Fn fn) {
    return [ref, fn](const qui::ClickEvent&, qui::Window&) { ref(fn); };
}

}  // namespace quillery
