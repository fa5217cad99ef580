// The styled runs of one displayed line of a TextInput: the composed text
// underlined while an input method composes, else a rich input's formats,
// else one plain run.
#pragma once

#include "input/text_input_element.h"
#include "qui/text_layout.h"

#include <vector>

namespace quillery {

// Runs over the display text's byte range `line`, with UTF-16 lengths.
std::vector<qui::TextRun> text_input_line_runs(const TextInput& input, const TextInputDisplay& display, ByteRange line);

}  // namespace quillery
