#include "qui/uniform_list.h"

#include "qui/layout.h"
#include "qui/window.h"

#include <algorithm>
#include <cmath>

namespace qui {

UniformList::UniformList(std::string id, std::size_t count, RenderRows render) : count_(count), render_(std::move(render)) {
    set_element_id(std::move(id));
    style().overflow_y = Overflow::Scroll;
    style().overflow_x = Overflow::Hidden;
}

std::vector<AnyElement> UniformList::render_rows(std::size_t begin, std::size_t end, Window& window) {
    const auto started = Window::Clock::now();
    auto rows = render_(begin, end, window);
    window.add_render_time(Window::Clock::now() - started);
    return rows;
}

void UniformList::after_layout(LayoutPass& pass) {
    if (count_ == 0 || !render_) return;
    Window& window = pass.window();
    ScrollState& scroll = *interactivity().scroll;  // made by the layout for every scrolling element
    const Style& s = style();
    const QRectF box = bounds();
    const QRectF inner = box.adjusted(s.border_widths.left + s.padding.left, s.border_widths.top + s.padding.top,
                                      -(s.border_widths.right + s.padding.right), -(s.border_widths.bottom + s.padding.bottom));
    auto probe = render_rows(0, 1, window);
    if (!probe.empty()) pass.render_slots(probe.front());
    if (probe.empty() || !probe.front()) return;
    row_height_ = pass.measure_root(*probe.front(), this, global_id() + "/#measure", inner.width()).height();
    if (row_height_ <= 0) return;

    const double content = row_height_ * static_cast<double>(count_) + s.padding.top + s.padding.bottom;
    scroll.viewport = box;
    scroll.max_offset = QPointF(0, std::max(0.0, content - box.height()));
    double offset = scroll.offset.y();
    if (scroll.scroll_to_index) {
        const double top = row_height_ * static_cast<double>(std::min(*scroll.scroll_to_index, count_ - 1));
        if (top < offset) offset = top;
        else if (top + row_height_ > offset + inner.height()) offset = top + row_height_ - inner.height();
        scroll.scroll_to_index.reset();
    }
    offset = std::clamp(offset, 0.0, scroll.max_offset.y());
    scroll.offset = QPointF(0, offset);

    const auto first = static_cast<std::size_t>(std::floor(offset / row_height_));
    const auto last = std::min(count_, static_cast<std::size_t>(std::ceil((offset + inner.height()) / row_height_)) + 1);
    if (first >= last) return;
    first_rendered_ = first;
    auto rows = render_rows(first, last, window);
    const QRectF clip = geometry().clip.intersected(inner);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        pass.render_slots(rows[i]);
        if (!rows[i]) continue;
        const std::size_t index = first + i;
        const std::string id = global_id() + "/" + (rows[i]->element_id().empty() ? "#" + std::to_string(index) : rows[i]->element_id());
        const QPointF origin(inner.left(), inner.top() + static_cast<double>(index) * row_height_ - offset);
        pass.layout_root(*rows[i], this, id, origin, inner.width(), row_height_, clip);
        add_child(std::move(rows[i]));
    }
}

}  // namespace qui
