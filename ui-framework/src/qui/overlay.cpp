#include "qui/overlay.h"

#include "qui/layout.h"

#include <algorithm>

namespace qui {

void Anchored::after_layout(LayoutPass& pass) {
    const QRectF window_rect(QPointF(0, 0), pass.window_size());
    const QPointF at = position_.value_or(bounds().topLeft());
    const auto place = [&](QSizeF size) {
        QPointF origin = at;
        if (corner_ == Corner::TopRight || corner_ == Corner::BottomRight) origin.rx() -= size.width();
        if (corner_ == Corner::BottomLeft || corner_ == Corner::BottomRight) origin.ry() -= size.height();
        const double max_x = window_rect.width() - margin_ - size.width();
        const double max_y = window_rect.height() - margin_ - size.height();
        origin.setX(std::max(margin_, std::min(origin.x(), max_x)));
        origin.setY(std::max(margin_, std::min(origin.y(), max_y)));
        return origin;
    };
    std::size_t index = 0;
    for (auto& child : child_elements()) {
        const std::string id = global_id() + "/" + (child->element_id().empty() ? "#" + std::to_string(index) : child->element_id());
        ++index;
        pass.layout_root_at_own_size(*child, this, id, std::nullopt, place, window_rect);
    }
}

}  // namespace qui
