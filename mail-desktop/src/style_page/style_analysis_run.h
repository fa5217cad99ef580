// Starting the writing-style analysis from its page and following the job:
// the job writes a progress cell, a poller on the UI thread copies it into
// the page's state every 150 ms until the job has ended.
#pragma once

#include "shell/shell.h"
#include "style_page/style_state.h"

#include <chrono>
#include <memory>

namespace quillery {

inline constexpr std::chrono::milliseconds kStyleProgressPoll{150};

// Does nothing while an analysis runs.
void start_style_analysis(StyleViewState& style, Shell& shell);

// Polls until the analysis ends, a newer one starts or the shell is gone.
void poll_style_analysis_progress(ViewRef<StyleViewState> style, std::shared_ptr<StyleProgress> progress);

}  // namespace quillery
