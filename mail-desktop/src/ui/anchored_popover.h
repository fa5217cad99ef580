// A pop-up hung from its parent's lower edge (or upper, when asked, and
// whichever has room when the other has not), kept 8 px inside the window
// and drawn above the rest of it.
#pragma once

#include "qui/element.h"

#include <QRectF>
#include <QSizeF>

namespace quillery {

qui::AnyElement anchored_popover(qui::AnyElement content, bool align_right, bool open_above);

// The height a pop-up hung from a box of the window can take on the roomier
// side of it, kept off the box and inside the window.
double popover_room(const QRectF& box, QSizeF window);

}  // namespace quillery
