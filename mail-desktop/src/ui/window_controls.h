// The caption buttons the program draws on its windows' transparent title
// bars, and the empty title strips that answer a double click.
#pragma once

#include "qui/div.h"
#include "qui/menu_bar.h"
#include "theme/theme.h"

#include <string>

namespace quillery {

inline constexpr double kCaptionButtonHeight = 30;
// How far down a page the band behind the top search field reaches: what
// scrolls under it is hidden, so the keyboard brings nothing into view there.
inline constexpr double kTopBandHeight = 52;

enum class WindowControl : std::uint8_t { Close = 1, Maximize = 2, Minimize = 3 };

qui::AnyElement caption_button(const Theme& theme, std::string id, std::string icon_name, WindowControl kind, bool danger);

// Minimise, maximise and close, `top` px below the window's top edge and 8 px
// from its right one; a taller title bar moves them down to stay centred on it.
qui::AnyElement window_controls(qui::Window& window, double top = 8);

// The main column's strip: top left, 140 px short of the right edge, 36 px high;
// it holds the window's menu bar, which draws nothing until shown.
qui::AnyElement title_strip(qui::AnyElement content = nullptr);
// The sidebar's strip: `width` wide, 40 px high.
qui::AnyElement sidebar_title_strip(double width);

// The menu bar in the theme's colours, its menus drawn like the program's own.
qui::MenuBarColors menu_bar_colors(const Theme& theme);

}  // namespace quillery
