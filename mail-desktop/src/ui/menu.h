// The floating surface of menus and pickers and the rows that divide them.
#pragma once

#include "qui/div.h"

#include <QString>

namespace quillery {

// The tallest a panel grows before it scrolls.
inline constexpr double kMenuPanelHeight = 520;

// A scrolling column ("dropdown-panel") of the given width; text 14 px.
qui::Div dropdown_panel(double width);
qui::Div menu_section_label(QString text);
qui::Div menu_separator();

}  // namespace quillery
