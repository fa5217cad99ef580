// The clipboard menu a right click opens on a TextInput, drawn as an overlay
// of the window at the pointer. It has no state of its own beyond the
// input's `context_menu_at`; its entries follow the input on every render.
#pragma once

#include "input/text_input.h"
#include "qui/element.h"

#include <QPointF>
#include <functional>
#include <memory>
#include <vector>

namespace quillery {

// The panel's width unless a label and its shortcut need more.
inline constexpr double kContextMenuWidth = 220;
inline constexpr double kContextMenuWindowMargin = 8;

// The menu while `context_menu_at` is set, else nothing.
qui::AnyElement input_context_menu(const std::shared_ptr<TextInput>& input, qui::Window& window);

// A menu panel with its top-left corner at the window point, kept inside the
// window's edges and drawn above everything else. `close` runs for Escape and
// for a press of any button outside the panel, before the pressed element sees it.
qui::AnyElement context_menu_at_point(QPointF point, std::vector<qui::AnyElement> entries,
                                      std::function<void(qui::Window&)> close);

}  // namespace quillery
