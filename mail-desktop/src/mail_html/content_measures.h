// Estimates of how wide table content wants to be, from character counts and
// declared sizes only: no text is shaped while a table is built.
#pragma once

#include "mail_html/mail_document.h"

#include <vector>

namespace quillery {

enum class ContentWidthMode { Min, Max };

float content_width(ContentWidthMode mode, const Block& block);
float content_width(ContentWidthMode mode, const std::vector<Block>& blocks);
float char_weight(const Block& block);
float char_weight_of_blocks(const std::vector<Block>& blocks);
float char_weight_of_item(const InlineItem& item, float font_size);
bool has_wide_content(const Block& block);

}  // namespace quillery
