#include "mail_html/render_window.h"

#include "mail_html/render_context.h"
#include "qui/div.h"
#include "qui/layout.h"
#include "qui/window.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

// Slots of a column never laid out: built in its first frame, and then
// beyond those in view in each frame until all are measured.
constexpr std::size_t kFirstSlots = 24;
constexpr std::size_t kMeasuredPerFrame = 24;
// Built above and below the part in view, at least.
constexpr double kAhead = 600;

class WindowedColumn final : public qui::Div {
public:
    // The slots are chosen for the part of the column seen last frame.
    WindowedColumn(std::shared_ptr<RenderMemory> memory, ColumnMemory& column)
        : memory_(std::move(memory)), column_(column), chosen_for_(column.visible) {}

    // The slot elements built (with their index) and the spacers (-1), in order.
    std::vector<std::pair<qui::Element*, std::ptrdiff_t>> parts;

    void after_layout(qui::LayoutPass& pass) override {
        const QRectF box = bounds();
        const double top = box.top() + style().border_widths.top + style().padding.top;
        if (std::abs(box.width() - column_.width) > 0.5) {
            // Laid out at another width: what was measured before no longer holds.
            std::fill(column_.heights.begin(), column_.heights.end(), std::nanf(""));
            column_.width = box.width();
        }
        double previous = top;
        for (const auto& [element, slot] : parts) {
            const double bottom = element->bounds().bottom();
            if (slot >= 0) column_.heights[static_cast<std::size_t>(slot)] = static_cast<float>(bottom - previous);
            previous = bottom;
        }
        const QRectF clip = geometry().clip;
        if (clip.isEmpty()) column_.visible.reset();
        else column_.visible = std::make_pair(clip.top() - top, clip.bottom() - top);
        if (needs_another_frame(top)) pass.window().request_animation_frame();
    }

private:
    // Slots still unmeasured, a view moved since the slots were chosen (the
    // next frame builds those near it, and the links beyond: a focus brought
    // into view needs the next link built before the next Tab), or a spacer
    // in view (scrolled past what was built).
    bool needs_another_frame(double top) const {
        if (std::any_of(column_.heights.begin(), column_.heights.end(), [](float h) { return std::isnan(h); }))
            return true;
        if (!column_.visible) return false;
        if (!chosen_for_ || std::abs(chosen_for_->first - column_.visible->first) > 0.5 ||
            std::abs(chosen_for_->second - column_.visible->second) > 0.5)
            return true;
        for (const auto& [element, slot] : parts) {
            if (slot >= 0) continue;
            const QRectF spacer = element->bounds();
            if (spacer.bottom() - top > column_.visible->first && spacer.top() - top < column_.visible->second) return true;
        }
        return false;
    }

    std::shared_ptr<RenderMemory> memory_;
    ColumnMemory& column_;
    std::optional<std::pair<double, double>> chosen_for_;
};

// The nearest slot with a link before the first slot built and after the
// last (the first and the last with one when none is built): where Tab and
// Shift+Tab go from the links built.
void build_nearest_links(const std::vector<bool>& links, std::vector<bool>& build) {
    const auto first = static_cast<std::size_t>(std::find(build.begin(), build.end(), true) - build.begin());
    const auto end = static_cast<std::size_t>(build.rend() - std::find(build.rbegin(), build.rend(), true));
    for (std::size_t i = first; i-- > 0;)
        if (links[i]) {
            build[i] = true;
            break;
        }
    for (std::size_t i = end; i < links.size(); ++i)
        if (links[i]) {
            build[i] = true;
            break;
        }
}

// Which slots to build: the first few of a column never laid out; else
// those near the part in view (where it was last frame), then the next few
// never laid out. Either way the nearest links beyond them.
std::vector<bool> slots_to_build(const ColumnMemory& column, const std::vector<float>& heights) {
    std::vector<bool> build(heights.size(), false);
    const bool seen = std::any_of(column.heights.begin(), column.heights.end(), [](float h) { return !std::isnan(h); });
    if (!seen) {
        std::fill_n(build.begin(), std::min(kFirstSlots, build.size()), true);
        build_nearest_links(column.links, build);
        return build;
    }
    std::optional<std::pair<double, double>> wanted;
    if (column.visible) {
        const double ahead = std::max(kAhead, column.visible->second - column.visible->first);
        wanted = std::make_pair(column.visible->first - ahead, column.visible->second + ahead);
    }
    double y = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double bottom = y + heights[i];
        build[i] = wanted && bottom >= wanted->first && y <= wanted->second;
        y = bottom;
    }
    build_nearest_links(column.links, build);
    std::size_t measured_left = kMeasuredPerFrame;
    for (std::size_t i = 0; i < heights.size() && measured_left > 0; ++i)
        if (!build[i] && std::isnan(column.heights[i])) {
            build[i] = true;
            --measured_left;
        }
    return build;
}

}  // namespace

void RenderMemory::serve(const SharedMailDocument& document) {
    if (document_ == document) return;
    document_ = document;
    columns_.clear();
    link_parts_.clear();
}

qui::AnyElement windowed_column(MailRenderContext& context, const void* identity, std::size_t count, double gap,
                                bool fixed_width, const ColumnSlots& each) {
    if (count < kWindowedSlots || !fixed_width || !context.memory) {
        qui::Div column = qui::div().flex_col();
        column.style().gap_y = gap;
        for (std::size_t i = 0; i < count; ++i) each.build(i, column);
        return qui::into_element(std::move(column));
    }
    ColumnMemory& memory = context.memory->column(identity);
    if (memory.heights.size() != count || memory.scale != context.scale ||
        memory.remote_images != context.allow_remote_images) {
        memory.heights.assign(count, std::nanf(""));
        memory.scale = context.scale;
        memory.remote_images = context.allow_remote_images;
        memory.links.assign(count, false);
        for (std::size_t i = 0; i < count; ++i) memory.links[i] = each.holds_link(i);
    }
    // Slots never laid out are taken to be as tall as the others on average.
    double measured = 0;
    std::size_t measured_count = 0;
    for (const float h : memory.heights)
        if (!std::isnan(h)) measured += h, ++measured_count;
    const auto guess = static_cast<float>(measured_count ? measured / static_cast<double>(measured_count) : context.scaled(20));
    std::vector<float> heights = memory.heights;
    for (float& h : heights)
        if (std::isnan(h)) h = guess;

    auto column = std::make_unique<WindowedColumn>(context.memory, memory);
    column->style().direction = qui::FlexDirection::Column;
    column->style().gap_y = gap;
    const std::vector<bool> build_slot = slots_to_build(memory, heights);
    for (std::size_t i = 0; i < count;) {
        if (build_slot[i]) {
            column->parts.emplace_back(each.build(i, *column), static_cast<std::ptrdiff_t>(i));
            ++i;
            continue;
        }
        double run = 0;
        for (; i < count && !build_slot[i]; ++i) {
            run += heights[i];
            each.skip(i);
        }
        // The gap before the spacer is the first run slot's own.
        const double spacer = std::max(0.0, run - (column->parts.empty() ? 0.0 : gap));
        auto element = qui::into_element(qui::div().h(spacer).flex_shrink_0());
        column->parts.emplace_back(element.get(), -1);
        column->add_child(std::move(element));
    }
    return column;
}

// ---- what skipped blocks would register ----

namespace {

void account_blocks(MailRenderContext& context, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) account_block(context, block);
}

void account_text(MailRenderContext& context, const StyledText& text, SharedText drawn) {
    const std::size_t start = context.selection.running_offset;
    context.selection.running_offset += drawn->size() + 1;
    register_selection_block(context.selection, start, std::move(drawn), !context.continuation, nullptr);
    if (!text.link_ranges.empty()) ++context.element_counter;
}

void account_box(MailRenderContext& context, const std::vector<Block>& blocks, const std::optional<std::uint32_t>& link) {
    account_blocks(context, blocks);
    if (link) ++context.element_counter;
}

void account_item(MailRenderContext& context, const InlineItem& item) {
    if (const auto* text = std::get_if<StyledText>(&item)) account_text(context, *text, text->text);
    else if (const auto* image = std::get_if<ImageItem>(&item)) {
        if (image_item_drawn(context, *image) && image->link) ++context.element_counter;
    } else {
        const auto& box = std::get<InlineBox>(item);
        account_box(context, box.blocks, box.link);
    }
}

// As render_paragraph goes through its items.
void account_paragraph(MailRenderContext& context, const Paragraph& paragraph) {
    if (paragraph.items.size() == 1) return account_item(context, paragraph.items[0]);
    for (std::size_t i = 0; i < paragraph.items.size(); ++i) {
        context.continuation = i > 0;
        const InlineItem& item = paragraph.items[i];
        const auto* text = std::get_if<StyledText>(&item);
        if (i > 0 && text && !text->text->empty() && text->text->front() == '\n') {
            context.continuation = false;
            StyledText rest;
            for (const LinkRange& range : text->link_ranges)
                if (range.end > 1) rest.link_ranges.push_back(range);
            account_text(context, rest, share_text(text->text->substr(1)));
            continue;
        }
        account_item(context, item);
    }
    context.continuation = false;
}

bool blocks_hold_link(MailRenderContext& context, const std::vector<Block>& blocks) {
    return std::any_of(blocks.begin(), blocks.end(), [&](const Block& block) { return block_holds_link(context, block); });
}

// As account_item counts the ids of links.
bool item_holds_link(MailRenderContext& context, const InlineItem& item) {
    if (const auto* text = std::get_if<StyledText>(&item)) return !text->link_ranges.empty();
    if (const auto* image = std::get_if<ImageItem>(&item)) return image->link && image_item_drawn(context, *image);
    const auto& box = std::get<InlineBox>(item);
    return box.link || blocks_hold_link(context, box.blocks);
}

}  // namespace

bool block_holds_link(MailRenderContext& context, const Block& block) {
    return std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Paragraph>)
                return std::any_of(kind.items.begin(), kind.items.end(),
                                   [&](const InlineItem& item) { return item_holds_link(context, item); });
            else if constexpr (std::is_same_v<Kind, std::unique_ptr<BoxBlock>>)
                return kind->link.has_value() || blocks_hold_link(context, kind->blocks);
            else if constexpr (std::is_same_v<Kind, ListBlock>)
                return std::any_of(kind.items.begin(), kind.items.end(),
                                   [&](const ListItem& item) { return blocks_hold_link(context, item.blocks); });
            else if constexpr (std::is_same_v<Kind, std::unique_ptr<TableBlock>>)
                return std::any_of(kind->rows.begin(), kind->rows.end(),
                                   [&](const TableRow& row) { return row_holds_link(context, row); });
            else if constexpr (std::is_same_v<Kind, TableGroup>) return blocks_hold_link(context, kind.blocks);
            else return false;
        },
        block.kind);
}

bool row_holds_link(MailRenderContext& context, const TableRow& row) {
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [&](const TableCell& cell) { return blocks_hold_link(context, cell.blocks); });
}

void account_block(MailRenderContext& context, const Block& block) {
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Paragraph>) account_paragraph(context, kind);
            else if constexpr (std::is_same_v<Kind, std::unique_ptr<BoxBlock>>) account_box(context, kind->blocks, kind->link);
            else if constexpr (std::is_same_v<Kind, ListBlock>) {
                for (const ListItem& item : kind.items) account_blocks(context, item.blocks);
            } else if constexpr (std::is_same_v<Kind, std::unique_ptr<TableBlock>>) {
                for (const TableRow& row : kind->rows)
                    for (const TableCell& cell : row.cells) account_blocks(context, cell.blocks);
            } else if constexpr (std::is_same_v<Kind, TableGroup>) {
                account_blocks(context, kind.blocks);
            }
        },
        block.kind);
}

}  // namespace quillery
