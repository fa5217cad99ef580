// The home view and the task board on the 100,000-message store with 2,000
// tasks: the home summary job (today's inbox and the week's mail awaiting a
// reply), one frame of the board redrawn, and one frame while a column of
// 500 cards scrolls.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "bench_window.h"
#include "home/home_dates.h"
#include "home/home_summary.h"

namespace quillery {
namespace {

using bench::data;

void BM_HomeSummaryJob(benchmark::State& state) {
    const LocalDayStart start = local_day_start(utc_now(), local_zone());
    for (auto _ : state) {
        HomeSummaryResult result = compute_home_summary(*data().store, start.since, 7);
        state.counters["received_today"] = static_cast<double>(result.received_today);
        state.counters["awaiting"] = static_cast<double>(result.awaiting.size());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_HomeSummaryJob)->Unit(benchmark::kMillisecond);

void BM_TaskBoardFrame(benchmark::State& state) {
    bench::MainWindowBench bench(Section::tasks());
    for (auto _ : state) {
        bench.app().notify();
        bench.frame();
    }
    bench.report(state);
    state.counters["tasks"] = static_cast<double>(bench.app().tasks.size());
}
BENCHMARK(BM_TaskBoardFrame)->Unit(benchmark::kMillisecond);

void BM_TaskBoardFrameWhileAColumnScrolls(benchmark::State& state) {
    bench::MainWindowBench bench(Section::tasks());
    const QPointF at = bench.test_window().centre_of("tasks-column-scroll-todo");
    long frame = 0;
    for (auto _ : state) {
        // Down for 300 frames, then back up: cards come into view, measured once.
        const double step = (frame++ / 300) % 2 == 0 ? -48 : 48;
        bench.window().dispatch_scroll({at, QPointF(0, step), {}});
        bench.frame();
    }
    bench.report(state);
}
BENCHMARK(BM_TaskBoardFrameWhileAColumnScrolls)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
