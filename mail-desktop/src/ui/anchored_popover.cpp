#include "ui/anchored_popover.h"

#include "qui/div.h"
#include "qui/overlay.h"

namespace quillery {

namespace {

constexpr double kGap = 3;
constexpr double kWindowMargin = 8;

qui::Corner hanging_corner(bool align_right, bool open_above) {
    if (open_above) return align_right ? qui::Corner::BottomRight : qui::Corner::BottomLeft;
    return align_right ? qui::Corner::TopRight : qui::Corner::TopLeft;
}

}  // namespace

qui::AnyElement anchored_popover(qui::AnyElement content, bool align_right, bool open_above) {
    qui::Div anchor = qui::div().absolute().w(0).h(0);
    if (open_above) std::move(anchor).top(-kGap);
    else std::move(anchor).top(qui::pct(100)).mt(kGap);
    if (align_right) std::move(anchor).right(0);
    else std::move(anchor).left(0);
    std::move(anchor).child(qui::deferred(qui::anchored()
                                              .anchor(hanging_corner(align_right, open_above))
                                              .snap_to_window_with_margin(kWindowMargin)
                                              .child(std::move(content)))
                                .with_priority(1));
    return qui::into_element(std::move(anchor));
}

}  // namespace quillery
