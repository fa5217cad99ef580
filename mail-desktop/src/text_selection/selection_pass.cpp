/*
 * Gives each text block its place in the offset space of one render and splits its styling where
 * the selection begins and ends. The pass carries the running offset from block to block, so
 * blocks must go through it in drawing order. A block's registration and its text element share
 * one layout object, which the element fills during layout and paint and the hit test reads.
 * Styles are held in UTF-8 byte ranges until they are turned into runs counted in UTF-16 units.
 */
#include "text_selection/selection_pass.h"

#include "qui/layout.h"
#include "qui/paint_context.h"
#include "input/utf8_offsets.h"

#include <algorithm>

namespace quillery {

namespace {

// A text element that hands its layout to the selection: after layout for
// pointer hits before the first paint, after paint for exactly what shows.
class SelectionBlockText final : public qui::Text {
public:
    SelectionBlockText(qui::Text text, BlockLayoutHandle layout) : qui::Text(std::move(text)), layout_(std::move(layout)) {}

    void after_layout(qui::LayoutPass& pass) override {
        qui::Text::after_layout(pass);
        // Measuring with the final width and height comes before recording, so there can be shaped
        // text to store ahead of the first paint.
        measure(bounds().width(), bounds().height());
        record();
    }

    void paint_content(qui::PaintContext& context) override {
        qui::Text::paint_content(context);
        record();
    }

private:
    void record() {
        if (!layout_) return;
        // Without shaped text the earlier one stays in place, while the bounds are updated in
        // either case.
        if (const qui::ShapedText* shaped_text = shaped()) layout_->shaped = *shaped_text;
        layout_->bounds = bounds();
    }

    BlockLayoutHandle layout_;
};

// Every byte of the text in one range, the given ones with unstyled ones in
// their gaps.
std::vector<StyledRange> covering_ranges(std::size_t length, std::vector<StyledRange> ranges) {
    // With length 10 and ranges [2, 4) and [6, 12), the result is [0, 2) unstyled, [2, 4), [4, 6)
    // unstyled and [6, 10). The position only moves forward, so a range that overlaps the one
    // before it loses the overlapping part.
    std::vector<StyledRange> out;
    std::size_t at = 0;
    for (StyledRange& range : ranges) {
        const std::size_t start = std::clamp(range.start, at, length);
        const std::size_t end = std::clamp(range.end, start, length);
        if (start > at) out.push_back({at, start, {}});
        if (end > start) out.push_back({start, end, std::move(range.style)});
        at = std::max(at, end);
    }
    if (at < length) out.push_back({at, length, {}});
    return out;
}

}  // namespace

SelectionPass begin_selection_pass(const SelectionState& state, qui::Hsla highlight) {
    SelectionPass pass;
    // Left unset when nothing is selected, which lets each block skip the splitting.
    if (state.has_selection()) pass.selection = state.selection();
    pass.highlight = highlight;
    return pass;
}

std::pair<std::size_t, std::vector<StyledRange>> selection_runs(SelectionPass& pass, std::string_view text,
                                                                std::vector<StyledRange> highlights) {
    const std::size_t block_start = pass.running_offset;
    // A block of 5 bytes at 0 ends at offset 5 and the next starts at 6, so the end of one block
    // and the start of the next remain different offsets. This must happen before the early
    // returns, or later blocks would be placed wrongly.
    pass.running_offset += text.size() + 1;  // one more for the separator's gap
    if (!pass.selection) return {block_start, std::move(highlights)};
    const OffsetRange local = local_selection(text, block_start, *pass.selection);
    if (local.empty()) return {block_start, std::move(highlights)};

    std::vector<StyledRange> out;
    // The gaps have to be filled first, because selected text without a style of its own also
    // needs a range to carry the background.
    for (StyledRange& range : covering_ranges(text.size(), std::move(highlights))) {
        // For a range [2, 8) and a local selection [4, 6) the cuts are 2, 4, 6, 8, and the middle
        // piece is the selected one. If the selection lies past the range, the cuts become 2, 8,
        // 8, 8 and only the first piece has any length.
        const std::size_t cuts[] = {range.start, std::clamp(local.start, range.start, range.end),
                                    std::clamp(local.end, range.start, range.end), range.end};
        for (std::size_t piece = 0; piece < 3; ++piece) {
            if (cuts[piece] >= cuts[piece + 1]) continue;
            // The style is copied, not moved, since up to three pieces come from one range.
            StyledRange part{cuts[piece], cuts[piece + 1], range.style};
            if (piece == 1) part.style.background = pass.highlight;
            out.push_back(std::move(part));
        }
    }
    return {block_start, std::move(out)};
}

void register_selection_block(SelectionPass& pass, std::size_t start, std::shared_ptr<const std::string> text,
                              bool starts_new_line, BlockLayoutHandle layout) {
    // Appending keeps the list in ascending start order, on which the search for a block and
    // selecting everything depend.
    pass.blocks->push_back({std::move(text), std::move(layout), start, starts_new_line});
}

std::vector<qui::TextRun> text_runs(std::string_view text, const std::vector<StyledRange>& ranges) {
    std::vector<qui::TextRun> runs;
    std::size_t at = 0;
    // Measures from the current position to the offset and then moves there, so each call starts
    // where the last one ended and the offsets must not go backwards.
    const auto units_to = [&](std::size_t offset) {
        const int length = utf16_length(text.substr(at), offset - at);
        at = offset;
        return length;
    };
    for (const StyledRange& range : ranges) {
        const std::size_t start = std::clamp(range.start, at, text.size());
        const std::size_t end = std::clamp(range.end, start, text.size());
        // The gap must be measured before the styled part, because it brings the position up to
        // the range's start. Text after the last range gets no run.
        if (start > at) runs.push_back({units_to(start), {}});
        if (end > start) runs.push_back({units_to(end), range.style});
    }
    return runs;
}

qui::AnyElement selection_block_text(qui::Text text, BlockLayoutHandle layout) {
    return std::make_unique<SelectionBlockText>(std::move(text), std::move(layout));
}

qui::AnyElement selection_block(SelectionPass& pass, std::shared_ptr<const std::string> text, bool starts_new_line,
                                std::vector<StyledRange> highlights, const std::function<qui::Text(qui::Text)>& style) {
    auto [start, ranges] = selection_runs(pass, *text, std::move(highlights));
    auto layout = std::make_shared<BlockLayout>();
    qui::Text element = qui::styled_text(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())),
                                         text_runs(*text, ranges));
    // The text is given away here, so its runs and the element's string are made above. The layout
    // handle is copied, leaving one for the element below.
    register_selection_block(pass, start, std::move(text), starts_new_line, layout);
    if (style) element = style(std::move(element));
    return selection_block_text(std::move(element), std::move(layout));
}

}  // namespace quillery
