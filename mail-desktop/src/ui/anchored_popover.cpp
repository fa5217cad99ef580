/*
 * Wraps content in an anchored box inside a deferred layer, and computes the height such a pop-up
 * can use. Both functions take the gap and the window margin from the same constants, so the
 * computed room matches the placement.
 */
#include "ui/anchored_popover.h"

#include "qui/div.h"
#include "qui/overlay.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr double kGap = 3;
constexpr double kWindowMargin = 8;

}  // namespace

qui::AnyElement anchored_popover(qui::AnyElement content, bool align_right, bool open_above) {
    // Laid out over the parent's box, so that the pop-up can hang below it or above it.
    qui::Deferred layer = qui::deferred(qui::anchored()
                                            .absolute()
                                            .inset_0()
                                            .anchor(align_right ? qui::Corner::TopRight : qui::Corner::TopLeft)
                                            .drop_from_own_box(kGap, open_above)
                                            .snap_to_window_with_margin(kWindowMargin)
                                            .child(std::move(content)))
                              .with_priority(1);
    // The layer itself leaves the parent's flow and covers its box, like the anchored element
    // inside it.
    layer.style().position = qui::Position::Absolute;
    layer.style().inset = qui::Edges<qui::Length>::all(qui::px(0));
    return qui::into_element(std::move(layer));
}

// For a box from 100 to 130 in a window 600 high, below gives 600 - 8 - 130 - 3 = 459 and above
// 100 - 3 - 8 = 89, so the result is 459. It is negative when neither side has room.
double popover_room(const QRectF& box, QSizeF window) {
    return std::max(window.height() - kWindowMargin - box.bottom() - kGap, box.top() - kGap - kWindowMargin);
}

}  // namespace quillery
