// The overlay scroll bars in the theme's colours: the page's ink over a
// light appearance, white over a dark one.
#pragma once

#include "qui/scroll_bar_style.h"
#include "theme/theme.h"

namespace quillery {

qui::ScrollBarStyle scroll_bar_style_for(const Theme& theme);

}  // namespace quillery
