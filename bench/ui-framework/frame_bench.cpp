// Time of one frame, split into rendering the element tree, laying it out
// and painting it: a page of about 2,000 elements drawn and painted whole
// (with the frame caches, and without them as a fresh window would), the
// same page when only the hovered row changes and when one row's text
// changes, and a 10,000-row uniform list while it scrolls. The page's
// benchmark also reports the memory its window takes.
#include "page.h"
#include "phase_totals.h"
#include "qui/frame_caches.h"
#include "qui/testing.h"
#include "qui/uniform_list.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <unistd.h>

using namespace qui;
using namespace qui::bench;

namespace {

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A window painting into an image that keeps its pixels between frames, as a
// platform window's back buffer does; with `whole`, into one of two images
// in turn, so that every frame is painted whole.
class Bench {
public:
    explicit Bench(std::function<AnyElement(Window&)> render, bool whole = false)
        : window_(testing::view_of(std::move(render)), kWindowSize),
          targets_{QImage(kWindowSize, QImage::Format_ARGB32_Premultiplied), QImage(kWindowSize, QImage::Format_ARGB32_Premultiplied)},
          whole_(whole) {
        for (auto& target : targets_) target.fill(Qt::transparent);
        frame();
    }
    Window& window() { return window_.window(); }
    void frame() {
        window().draw();
        if (whole_) next_ = 1 - next_;
        QPainter painter(&targets_[next_]);
        window().paint(painter);
        totals_.add(window());
    }
    void reset_totals() { totals_ = {}; }
    void report(benchmark::State& state) const { totals_.report(state); }

private:
    testing::TestWindow window_;
    QImage targets_[2];
    bool whole_;
    int next_ = 0;
    PhaseTotals totals_;
};

void BM_PageFullFrame(benchmark::State& state) {
    testing::ensure_app();
    set_frame_caches_enabled(state.range(0) != 0);
    // Freed memory stays with the process: only the first run sees the window's.
    static std::optional<double> window_mb;
    const double before = resident_mb();
    PageState page_state;
    {
        Bench bench([&page_state](Window&) { return page(page_state); }, true);
        for (int i = 0; i < 3; ++i) {
            bench.window().notify();
            bench.frame();
        }
        if (!window_mb) window_mb = resident_mb() - before;
        state.counters["window_MB"] = *window_mb;
        bench.reset_totals();
        for (auto _ : state) {
            bench.window().notify();
            bench.frame();
        }
        bench.report(state);
    }
    state.counters["elements"] = kRows * 10 + 2;
    set_frame_caches_enabled(true);
}
BENCHMARK(BM_PageFullFrame)->ArgName("caches")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PageHoverOnlyFrame(benchmark::State& state) {
    PageState page_state;
    Bench bench([&page_state](Window&) { return page(page_state); });
    const QPointF first(500, 40), second(500, 100);  // over the first and second rows
    bool at_first = false;
    for (auto _ : state) {
        at_first = !at_first;
        bench.window().dispatch_mouse_move({at_first ? first : second, std::nullopt, {}});
        bench.frame();
    }
    bench.report(state);
}
BENCHMARK(BM_PageHoverOnlyFrame)->Unit(benchmark::kMillisecond);

void BM_PageOneRowTextChanged(benchmark::State& state) {
    PageState page_state;
    page_state.changed_row = 3;
    Bench bench([&page_state](Window&) { return page(page_state); });
    for (auto _ : state) {
        ++page_state.version;
        bench.window().notify();
        bench.frame();
    }
    bench.report(state);
}
BENCHMARK(BM_PageOneRowTextChanged)->Unit(benchmark::kMillisecond);

void BM_UniformList10000WhileScrolling(benchmark::State& state) {
    Bench bench([](Window&) {
        return into_element(uniform_list("rows", 10000, [](std::size_t begin, std::size_t end, Window&) {
                                std::vector<AnyElement> rows;
                                for (std::size_t i = begin; i < end; ++i)
                                    rows.push_back(into_element(div().id("r" + std::to_string(i)).h(36).px(12).gap(8).flex_row().items_center()
                                                                    .child(div().size(20).rounded(10).bg(hsla(0.6f, 0.5f, 0.6f, 1)))
                                                                    .child(text("Message " + std::to_string(i)))));
                                return rows;
                            }).size_full());
    });
    bench.reset_totals();
    long frame = 0;
    for (auto _ : state) {
        // Down for a thousand frames, then back up, so every frame moves the list.
        const double step = (frame++ / 1000) % 2 == 0 ? -48 : 48;
        bench.window().dispatch_scroll({QPointF(500, 400), QPointF(0, step), {}});
        bench.frame();
    }
    bench.report(state);
    state.counters["rows"] = 10000;
}
BENCHMARK(BM_UniformList10000WhileScrolling)->Unit(benchmark::kMillisecond);

}  // namespace
