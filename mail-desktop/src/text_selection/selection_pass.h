// One render's bookkeeping of selectable text: every text block takes its
// place in the running offset space, gets the selected part of its text
// highlighted, and is registered with the layout its element will fill.
#pragma once

#include "qui/color.h"
#include "qui/style.h"
#include "qui/text.h"
#include "text_selection/selection_state.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

// A styled stretch of a block's text, in byte offsets [start, end).
struct StyledRange {
    std::size_t start = 0, end = 0;
    qui::TextStyle style;
};

struct SelectionPass {
    std::optional<OffsetRange> selection;
    std::size_t running_offset = 0;
    std::shared_ptr<std::vector<SelectionBlock>> blocks = std::make_shared<std::vector<SelectionBlock>>();
    qui::Hsla highlight;
};

// Made by the showing view at the start of each render.
SelectionPass begin_selection_pass(const SelectionState& state, qui::Hsla highlight);

// Called once per block, in drawing order, before the block's element is
// built: the block's start and its ranges (sorted, not overlapping) with the
// selected part added on the highlight background.
std::pair<std::size_t, std::vector<StyledRange>> selection_runs(SelectionPass& pass, std::string_view text,
                                                                std::vector<StyledRange> highlights);

void register_selection_block(SelectionPass& pass, std::size_t start, std::shared_ptr<const std::string> text,
                              bool starts_new_line, BlockLayoutHandle layout);

// The ranges as the text element's runs (UTF-16 lengths, gaps unstyled).
std::vector<qui::TextRun> text_runs(std::string_view text, const std::vector<StyledRange>& ranges);

// The block's text element: `text`, fully styled, that records what it lays
// out and paints into `layout`.
qui::AnyElement selection_block_text(qui::Text text, BlockLayoutHandle layout);

// The whole round for one block: its runs, its registration and its element,
// styled by `style` before it is wrapped.
qui::AnyElement selection_block(SelectionPass& pass, std::shared_ptr<const std::string> text, bool starts_new_line,
                                std::vector<StyledRange> highlights = {},
                                const std::function<qui::Text(qui::Text)>& style = {});

}  // namespace quillery
