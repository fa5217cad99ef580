// Icons of the embedded icon set ("sf/<name>.svg"), drawn as one-colour squares.
#pragma once

#include "qui/icon.h"

#include <optional>
#include <string_view>

namespace quillery {

// A square of `size` px that never shrinks, painted in `color` or, without
// one, in the text colour where it is drawn. An unknown name paints nothing.
qui::Icon icon(std::string_view name, double size, std::optional<qui::Hsla> color = std::nullopt);

}  // namespace quillery
