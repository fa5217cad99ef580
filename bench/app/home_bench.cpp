// The home view and the task board on the 100,000-message store with 2,000
// tasks: the home summary job, one frame of the board redrawn, and one frame
// while a column of 500 cards scrolls.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "bench_window.h"
#include "home/home_dates.h"
#include "home/home_summary.h"
#include "tasks/new_task.h"

#include <fmt/format.h>

namespace quillery {
namespace {

using bench::data;

constexpr int kTasks = 2'000;

// Adds the tasks once per process, spread over the four columns, with due
// dates, labels and linked messages as the board shows them.
void ensure_tasks() {
    static const bool added = [] {
        const UtcTime now = utc_now();
        for (int i = 0; i < kTasks; ++i) {
            TaskItem task = new_task(fmt::format("Attività {} da completare per il cliente", i), "Tu");
            task.status = static_cast<TaskStatus>(i % 4);
            task.priority = static_cast<TaskPriority>(i % 3);
            if (i % 3 == 0) task.dueDate = now + std::chrono::hours(i % 240);
            if (i % 5 == 0) task.labels = {"cliente", "fattura"};
            if (i % 2 == 0) task.sourceMessageId = fmt::format("a0-inbox|{}", i * 6);
            task.sortOrder = static_cast<double>(i);
            (void)data().store->upsert_task(task);
        }
        return true;
    }();
    (void)added;
}

void BM_HomeSummaryJob(benchmark::State& state) {
    ensure_tasks();
    const LocalDayStart start = local_day_start(utc_now(), local_zone());
    for (auto _ : state) {
        HomeSummaryResult result = compute_home_summary(*data().store, start.since, 7);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_HomeSummaryJob)->Unit(benchmark::kMillisecond);

void BM_TaskBoardFrame(benchmark::State& state) {
    ensure_tasks();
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
    ensure_tasks();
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
