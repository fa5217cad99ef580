/*
 * Places anchored content once layout has run. Children are laid out as roots at their own size,
 * and a callback turns that size into a window position, hung from a point or from the element's
 * own box. That position is then pushed back inside the window's margin.
 */
#include "qui/overlay.h"

#include "qui/layout.h"

#include <algorithm>

namespace qui {

namespace {

// Whether content of this height hangs above the box rather than below it.
bool goes_above(const QRectF& box, double height, double gap, double window_height, double margin, bool above_first) {
    const double below = window_height - margin - box.bottom() - gap, above = box.top() - gap - margin;
    if (above_first) return height <= above || (height > below && above >= below);
    // With 50 below, 80 above and a height of 100 neither side fits, so the larger one, above,
    // wins; on a tie the content stays below.
    return height > below && (height <= above || above > below);
}

}  // namespace

void Anchored::after_layout(LayoutPass& pass) {
    const QRectF window_rect(QPointF(0, 0), pass.window_size());
    const QPointF at = position_.value_or(bounds().topLeft());
    const bool right = corner_ == Corner::TopRight || corner_ == Corner::BottomRight;
    const auto place = [&](QSizeF size) {
        QPointF origin = at;
        if (drop_gap_) {
            const QRectF box = bounds();
            const bool above = goes_above(box, size.height(), *drop_gap_, window_rect.height(), margin_, above_first_);
            origin = QPointF(right ? box.right() - size.width() : box.left(),
                             above ? box.top() - *drop_gap_ - size.height() : box.bottom() + *drop_gap_);
        } else {
            if (right) origin.rx() -= size.width();
            if (corner_ == Corner::BottomLeft || corner_ == Corner::BottomRight) origin.ry() -= size.height();
        }
        const double max_x = window_rect.width() - margin_ - size.width();
        const double max_y = window_rect.height() - margin_ - size.height();
        // The margin is applied last, so content too big for the window keeps its top-left in
        // view: at width 120 in a window of 100 with margin 8, max_x is -28 and x becomes 8.
        origin.setX(std::max(margin_, std::min(origin.x(), max_x)));
        origin.setY(std::max(margin_, std::min(origin.y(), max_y)));
        return origin;
    };
    std::size_t index = 0;
    for (auto& child : child_elements()) {
        // The index counts named children too, so an unnamed child's id depends on its place among
        // all of them.
        const std::string id = global_id() + "/" + (child->element_id().empty() ? "#" + std::to_string(index) : child->element_id());
        ++index;
        pass.layout_root_at_own_size(*child, this, id, std::nullopt, place, window_rect);
    }
}

}  // namespace qui
