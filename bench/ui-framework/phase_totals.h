// Sums a window's render, layout and paint times over the measured frames
// and reports their means as benchmark counters.
#pragma once

#include "qui/window.h"

#include <benchmark/benchmark.h>

namespace qui::bench {

class PhaseTotals {
public:
    void add(const Window& window) {
        const FrameTimings& t = window.last_frame_timings();
        render_ += t.render_ms;
        layout_ += t.layout_ms;
        paint_ += t.paint_ms;
        ++frames_;
    }
    void report(benchmark::State& state) const {
        if (frames_ == 0) return;
        const double n = static_cast<double>(frames_);
        state.counters["render_ms"] = render_ / n;
        state.counters["layout_ms"] = layout_ / n;
        state.counters["paint_ms"] = paint_ / n;
    }

private:
    double render_ = 0, layout_ = 0, paint_ = 0;
    long frames_ = 0;
};

}  // namespace qui::bench
