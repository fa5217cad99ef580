// A pop-up hung from its parent's lower (or upper) edge, kept 8 px inside the
// window and drawn above the rest of it.
#pragma once

#include "qui/element.h"

namespace quillery {

qui::AnyElement anchored_popover(qui::AnyElement content, bool align_right, bool open_above);

}  // namespace quillery
