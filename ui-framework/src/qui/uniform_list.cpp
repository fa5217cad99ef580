#include "qui/uniform_list.h"

#include "qui/layout.h"
#include "qui/window.h"

#include <algorithm>
#include <cmath>

namespace qui {

// What the list remembers across frames: the heights of the rows it laid
// out, and where the view stood in the last frame.
struct UniformList::Rows {
    std::vector<double> heights;  // 0: not laid out yet
    double width = -1;
    double measured_sum = 0;
    std::size_t measured = 0;
    // The first row in view, how far the view's top lay below its top, and
    // the offset the last frame ended with (any other means the user scrolled).
    std::size_t anchor = 0;
    double into_anchor = 0;
    std::optional<double> laid_offset;
    std::optional<std::size_t> kept;
    bool kept_in_view = false;

    double estimate() const { return measured > 0 ? measured_sum / static_cast<double>(measured) : 0; }
    double height(std::size_t i) const { return heights[i] > 0 ? heights[i] : estimate(); }
    void record(std::size_t i, double h) {
        if (heights[i] > 0) {
            measured_sum -= heights[i];
            --measured;
        }
        heights[i] = h;
        measured_sum += h;
        ++measured;
    }
    void forget(std::size_t count, double new_width) {
        heights.assign(count, 0);
        width = new_width;
        measured_sum = 0;
        measured = 0;
    }
    double top(std::size_t index) const {
        double y = 0;
        for (std::size_t i = 0; i < index; ++i) y += height(i);
        return y;
    }
    // The row holding content position y, and that row's top.
    std::pair<std::size_t, double> row_at(double y) const {
        double top_of = 0;
        for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
            const double h = height(i);
            if (top_of + h > y) return {i, top_of};
            top_of += h;
        }
        return {heights.empty() ? 0 : heights.size() - 1, top_of};
    }
};

struct UniformList::Placed {
    AnyElement row;
    std::size_t index;
    double top;  // in content coordinates
    double height;
};

namespace {

// The offset that shows [top, top + height) whole, moving `offset` the least.
double offset_showing(double offset, double top, double height, double view) {
    if (top < offset) return top;
    if (top + height > offset + view) return std::min(top, top + height - view);
    return offset;
}

}  // namespace

UniformList::UniformList(std::string id, std::size_t count, RenderRows render) : count_(count), render_(std::move(render)) {
    set_element_id(std::move(id));
    style().overflow_y = Overflow::Scroll;
    style().overflow_x = Overflow::Hidden;
    // Its rows are one Tab stop, walked with the arrow keys.
    interactivity().arrow_group = ArrowGroup{ArrowAxis::Vertical, false};
}

std::vector<AnyElement> UniformList::render_rows(std::size_t begin, std::size_t end, Window& window) {
    const auto started = Window::Clock::now();
    auto rows = render_(begin, end, window);
    window.add_render_time(Window::Clock::now() - started);
    return rows;
}

std::vector<UniformList::Placed> UniformList::place_rows(LayoutPass& pass, Rows& rows, double offset,
                                                         const QRectF& inner) {
    std::vector<Placed> placed;
    auto [index, top] = rows.row_at(offset);
    const QRectF clip = geometry().clip.intersected(inner);
    // The row after the last one in view is laid out too, as before.
    bool past_end = false;
    while (index < count_ && !past_end) {
        const auto batch = static_cast<std::size_t>(std::ceil(inner.height() / std::max(rows.estimate(), 1.0))) + 1;
        const std::size_t end = std::min(count_, index + batch);
        auto rendered = render_rows(index, end, pass.window());
        if (rendered.empty()) break;
        for (AnyElement& row : rendered) {
            pass.render_slots(row);
            if (row) {
                const std::string id =
                    global_id() + "/" + (row->element_id().empty() ? "#" + std::to_string(index) : row->element_id());
                const double row_top = top;
                double row_height = 0;
                pass.layout_root_at_own_size(*row, this, id, inner.width(), [&](QSizeF size) {
                    row_height = size.height();
                    return QPointF(inner.left(), inner.top() + row_top - offset);
                }, clip);
                rows.record(index, row_height);
                placed.push_back({std::move(row), index, row_top, row_height});
            }
            past_end = past_end || top > offset + inner.height();
            top += rows.height(index);
            ++index;
            if (past_end || index >= end) break;
        }
    }
    return placed;
}

void UniformList::after_layout(LayoutPass& pass) {
    if (count_ == 0 || !render_) return;
    Window& window = pass.window();
    ScrollState& scroll = *interactivity().scroll;  // made by the layout for every scrolling element
    auto& rows = *window.element_state<Rows>("rows:" + global_id(), [] { return std::make_shared<Rows>(); });
    const Style& s = style();
    const QRectF box = bounds();
    const QRectF inner = box.adjusted(s.border_widths.left + s.padding.left, s.border_widths.top + s.padding.top,
                                      -(s.border_widths.right + s.padding.right), -(s.border_widths.bottom + s.padding.bottom));
    if (rows.heights.size() != count_ || rows.width != inner.width()) rows.forget(count_, inner.width());
    if (rows.measured == 0) {
        // A first row measured for the estimate, then laid out with the others.
        auto probe = render_rows(0, 1, window);
        if (probe.empty()) return;
        pass.render_slots(probe.front());
        if (!probe.front()) return;
        const double h = pass.measure_root(*probe.front(), this, global_id() + "/#measure", inner.width()).height();
        if (h <= 0) return;
        rows.record(0, h);
    }

    const bool user_scrolled = !rows.laid_offset || scroll.offset.y() != *rows.laid_offset;
    // Scrolled to the end of a list whose length was partly estimated: the end
    // it reaches is the real one, whatever the rows met there measure.
    const bool to_end = user_scrolled && rows.laid_offset && scroll.max_offset.y() > 0 &&
                        scroll.offset.y() >= scroll.max_offset.y();
    double offset = user_scrolled || rows.anchor >= count_ ? scroll.offset.y() : rows.top(rows.anchor) + rows.into_anchor;
    std::optional<std::size_t> target = scroll.scroll_to_index;
    if (target) target = std::min(*target, count_ - 1);
    scroll.scroll_to_index.reset();
    if (!target && kept_ && kept_ == rows.kept && rows.kept_in_view && !user_scrolled && *kept_ < count_) target = kept_;

    const double padding = s.padding.top + s.padding.bottom;
    std::vector<Placed> placed;
    // Heights met while laying out can move the target or the end: a second
    // and a third attempt settle on what was measured.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double max_offset = std::max(0.0, rows.top(count_) + padding - box.height());
        double wanted = to_end ? max_offset : offset;
        if (target) wanted = offset_showing(offset, rows.top(*target), rows.height(*target), inner.height());
        wanted = std::clamp(wanted, 0.0, max_offset);
        if (attempt > 0 && wanted == offset) break;
        offset = wanted;
        placed = place_rows(pass, rows, offset, inner);
    }
    const double content = rows.top(count_) + padding;
    scroll.viewport = box;
    scroll.max_offset = QPointF(0, std::max(0.0, content - box.height()));
    scroll.offset = QPointF(0, offset);

    rows.laid_offset = offset;
    const auto [anchor, anchor_top] = rows.row_at(offset);
    rows.anchor = anchor;
    rows.into_anchor = offset - anchor_top;
    rows.kept = kept_;
    rows.kept_in_view = false;
    first_rendered_ = placed.empty() ? 0 : placed.front().index;
    for (Placed& row : placed) {
        if (kept_ && row.index == *kept_)
            rows.kept_in_view = row.top >= offset - 0.5 && row.top + row.height <= offset + inner.height() + 0.5;
        add_child(std::move(row.row));
    }
}

}  // namespace qui
