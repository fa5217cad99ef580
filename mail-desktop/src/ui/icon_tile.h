// The rounded tile holding one icon (empty states, notices, settings rows).
#pragma once

#include "qui/div.h"

#include <optional>
#include <string_view>

namespace quillery {

// A `size` px tile; the icon is 0.42 × size, in `icon_color` or the accent.
qui::Div icon_tile(std::string_view icon_name, double size, std::optional<qui::Hsla> icon_color = std::nullopt);

// The tile's border colour: white on dark surfaces, ink on light ones.
qui::Hsla raised_border(double alpha);

}  // namespace quillery
