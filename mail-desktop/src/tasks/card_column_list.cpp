/*
 * Lays out a scrolling column of cards while building only those near the view and those asked to
 * be kept. Cards not yet measured count with an estimated height. After the list's own box is laid
 * out, after_layout measures the cards in range, corrects the positions and repeats until no new
 * height turns up, then sets the scroll state and places the cards. Measured heights live in the
 * shared CardHeights, keyed by content and text style, so a later list given the same object can
 * reuse them.
 */
#include "tasks/card_column_list.h"

#include "qui/fingerprint.h"
#include "qui/layout.h"
#include "qui/window.h"

#include <algorithm>
#include <ranges>

namespace quillery {

namespace {

// A card of a title line, a meta row and a source line, until one is measured.
constexpr double kFirstEstimate = 96;
// Built beyond each edge of the view, so a short scroll finds its cards laid out.
constexpr double kMargin = 240;

}  // namespace

// A height measured at another width counts as unknown, since text may wrap differently.
std::optional<double> CardHeights::find(std::uint64_t content, double width) const {
    const auto found = measured_.find(content);
    if (found == measured_.end() || found->second.width != width) return std::nullopt;
    return found->second.height;
}

void CardHeights::store(std::uint64_t content, double width, double height) {
    Measured& slot = measured_[content];
    // Only the difference is added, so measuring an entry again keeps the sum right: going from 96
    // to 120 adds 24.
    total_ += height - slot.height;
    slot = {width, height};
}

double CardHeights::estimate() const {
    return measured_.empty() ? kFirstEstimate : total_ / static_cast<double>(measured_.size());
}

CardColumnList::CardColumnList(std::string id, std::vector<std::uint64_t> contents, RenderCard render,
                               std::shared_ptr<CardHeights> heights)
    : contents_(std::move(contents)), render_(std::move(render)), heights_(std::move(heights)) {
    set_element_id(std::move(id));
    style().overflow_y = qui::Overflow::Scroll;
    style().overflow_x = qui::Overflow::Hidden;
    // A column's cards are one Tab stop, walked with the arrow keys.
    interactivity().arrow_group = qui::ArrowGroup{qui::ArrowAxis::Vertical, false};
}

// An index past the end is ignored, so kept_ holds only valid positions.
CardColumnList&& CardColumnList::keep_built(std::size_t index) && {
    if (index < contents_.size()) kept_.push_back(index);
    return std::move(*this);
}

CardColumnList&& CardColumnList::on_card_laid_out(std::function<void(std::size_t, QSizeF)> fn) && {
    laid_out_ = std::move(fn);
    return std::move(*this);
}

// Each card's top, from the top of the list's box with nothing scrolled.
std::vector<double> CardColumnList::tops(const std::vector<double>& heights) const {
    // With a top border of 1, padding of 8, a gap of 10 and heights of 100 and 50, the tops are 9
    // and 119.
    const qui::Style& s = style();
    std::vector<double> out(heights.size());
    double y = s.border_widths.top + s.padding.top;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        out[i] = y;
        y += heights[i] + s.gap_y;
    }
    return out;
}

std::size_t CardColumnList::first_ending_below(const std::vector<double>& tops, const std::vector<double>& heights,
                                              double y) {
    // The binary search needs bottoms in ascending order. A card ending exactly at y counts as
    // above it; if all do, the result is the number of cards.
    const auto indices = std::views::iota(std::size_t{0}, tops.size());
    return static_cast<std::size_t>(
        std::ranges::partition_point(indices, [&](std::size_t i) { return tops[i] + heights[i] <= y; }) - indices.begin());
}

// The span is half open. At offset 1000 in a view 600 high it covers cards reaching into 760 to
// 1840. Taking the smaller index keeps first from passing last.
CardColumnList::Span CardColumnList::span_in_view(const std::vector<double>& tops, const std::vector<double>& heights,
                                                  double offset, double viewport) {
    const auto after = std::ranges::lower_bound(tops, offset + viewport + kMargin);
    const auto last = static_cast<std::size_t>(after - tops.begin());
    return {std::min(first_ending_below(tops, heights, offset - kMargin), last), last};
}

std::vector<std::size_t> CardColumnList::to_build(Span span) const {
    std::vector<std::size_t> indices;
    for (std::size_t i = span.first; i < span.last; ++i) indices.push_back(i);
    // Kept cards inside the span are skipped so they are not built twice; the others follow it,
    // out of list order.
    for (std::size_t kept : kept_)
        if (kept < span.first || kept >= span.last) indices.push_back(kept);
    return indices;
}

qui::AnyElement CardColumnList::render_card(std::size_t index, qui::LayoutPass& pass) {
    qui::Window& window = pass.window();
    const auto started = qui::Window::Clock::now();
    qui::AnyElement card = render_(index, window);
    window.add_render_time(qui::Window::Clock::now() - started);
    pass.render_slots(card);
    return card;
}

// Returns whether a new height was stored, which tells after_layout to work out the positions
// again.
bool CardColumnList::measure_new(const std::vector<std::size_t>& indices, double width, std::uint64_t style,
                                 std::vector<double>& heights, qui::LayoutPass& pass) {
    bool measured = false;
    for (std::size_t i : indices) {
        // Must be combined just as in after_layout, or the stored heights would not be found
        // there.
        const std::uint64_t key = qui::Fingerprint().add(contents_[i]).add(style).value();
        if (heights_->find(key, width)) continue;
        qui::AnyElement probe = render_card(i, pass);
        // A null card keeps its estimate and does not count as measured; otherwise the caller's
        // loop would not end.
        if (!probe) continue;
        heights[i] = pass.measure_root(*probe, this, global_id() + "/#measure/" + probe->element_id(), width).height();
        heights_->store(key, width, heights[i]);
        measured = true;
    }
    return measured;
}

void CardColumnList::after_layout(qui::LayoutPass& pass) {
    // The code below takes the last card and subtracts 1 from the count, so it needs at least one
    // card.
    if (contents_.empty() || !render_) return;
    qui::ScrollState& scroll = *interactivity().scroll;  // made by the layout for every scrolling element
    const qui::Style& s = style();
    const QRectF box = bounds();
    const QRectF inner = box.adjusted(s.border_widths.left + s.padding.left, s.border_widths.top + s.padding.top,
                                      -(s.border_widths.right + s.padding.right),
                                      -(s.border_widths.bottom + s.padding.bottom));
    const double width = inner.width();
    const std::uint64_t text_style = qui::Fingerprint().add(this->text_style()).value();
    const double estimate = heights_->estimate();
    std::vector<double> heights(contents_.size());
    for (std::size_t i = 0; i < contents_.size(); ++i)
        heights[i] = heights_->find(qui::Fingerprint().add(contents_[i]).add(text_style).value(), width).value_or(estimate);
    std::vector<double> top = tops(heights);
    // Captures by reference, so each call sees the heights and tops as last corrected.
    const auto max_offset = [&] {
        const double content = top.back() + heights.back() + s.padding.bottom + s.border_widths.bottom;
        return std::max(0.0, content - box.height());
    };
    double offset = std::clamp(scroll.offset.y(), 0.0, max_offset());
    // The first card in view keeps its place on screen while cards above it
    // are measured for the first time and turn out taller or shorter.
    const std::size_t anchor = std::min(first_ending_below(top, heights, offset), contents_.size() - 1);
    const double anchor_on_screen = top[anchor] - offset;
    Span span = span_in_view(top, heights, offset, box.height());
    // Each further round needs a newly stored height, so the loop ends. If the anchor's top moves
    // from 500 to 530 at offset 480, the offset becomes 510 and the card stays 20 below the edge.
    while (measure_new(to_build(span), width, text_style, heights, pass)) {
        top = tops(heights);
        offset = std::clamp(top[anchor] - anchor_on_screen, 0.0, max_offset());
        span = span_in_view(top, heights, offset, box.height());
    }
    scroll.viewport = box;
    scroll.max_offset = QPointF(0, max_offset());
    scroll.offset = QPointF(0, offset);

    // Only the borders are cut off, so cards stay visible while scrolling through the padding.
    const QRectF clip = geometry().clip.intersected(
        box.adjusted(s.border_widths.left, s.border_widths.top, -s.border_widths.right, -s.border_widths.bottom));
    // Cards are rendered afresh here, as the probes used for measuring were dropped.
    for (std::size_t i : to_build(span)) {
        qui::AnyElement card = render_card(i, pass);
        if (!card) continue;
        // A card without an id of its own gets one from its index, so that siblings stay distinct.
        const std::string id = global_id() + "/" + (card->element_id().empty() ? "#" + std::to_string(i) : card->element_id());
        pass.layout_root(*card, this, id, QPointF(inner.left(), box.top() + top[i] - offset), width, std::nullopt, clip);
        if (laid_out_) laid_out_(i, card->bounds().size());
        add_child(std::move(card));
    }
}

}  // namespace quillery
