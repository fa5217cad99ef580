// The shell on a store of 100,000 messages in 3 accounts and 2,000 tasks: the
// data snapshot (read every 20 s and after every job), start-up to the first
// painted frame of the main window offscreen (in this process, and as a
// whole program from its start), one frame with the unified inbox shown,
// and the command palette's rows per keystroke.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "palette/palette_search.h"
#include "qui/testing.h"

namespace quillery {
namespace {

using bench::data;
using bench::loaded_app;

// As the program loads it after every job: with what the last load kept
// (arg 1), and from nothing, as the first load after start (arg 0).
void BM_LoadDataSnapshot(benchmark::State& state) {
    const MailArchive& store = *data().store;
    SnapshotReuse reuse;
    std::size_t tasks = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) reuse = SnapshotReuse{};
        auto snapshot = load_data_snapshot(store, 7, reuse);
        if (!snapshot) return state.SkipWithError(snapshot.error().full().c_str());
        tasks = snapshot->tasks.size();
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetLabel(state.range(0) == 0 ? "first load" : "load after a job");
    state.counters["tasks"] = static_cast<double>(tasks);
}
BENCHMARK(BM_LoadDataSnapshot)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The store's queries inside the snapshot, one by one, as a load after a job runs them.
void BM_SnapshotQuery(benchmark::State& state) {
    const MailArchive& store = *data().store;
    SnapshotReuse reuse;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: benchmark::DoNotOptimize(store.unread_counts_by_account(FolderRole::inbox)); break;
            case 1: benchmark::DoNotOptimize(store.awaiting_reply_count(7, 500)); break;
            case 2: benchmark::DoNotOptimize(store.unread_counts_by_label()); break;
            case 3: benchmark::DoNotOptimize(store.sent_recipient_domains(reuse.domains)); break;
            case 4: benchmark::DoNotOptimize(store.load_tasks(true, reuse.tasks)); break;
        }
    }
    static constexpr const char* names[] = {"unread by account", "awaiting reply count", "unread by label",
                                            "recipient domains", "tasks"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_SnapshotQuery)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
    qui::testing::ensure_app();
    data();
    for (auto _ : state) {
        auto app = loaded_app();
        qui::testing::TestWindow window(app, QSize(1440, 900));
        benchmark::DoNotOptimize(window.render());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnifiedInboxFrame(benchmark::State& state) {
    qui::testing::ensure_app();
    auto app = loaded_app();
    qui::testing::TestWindow window(app, QSize(1440, 900));
    window.render();
    for (auto _ : state) {
        app->notify();
        benchmark::DoNotOptimize(window.render());
    }
}
BENCHMARK(BM_UnifiedInboxFrame)->Unit(benchmark::kMillisecond);

// The palette's rows for one to four typed characters, the message part
// through the full-text search each time (a new data revision empties the cache).
void BM_PaletteKeystroke(benchmark::State& state) {
    qui::testing::ensure_app();
    auto app = loaded_app();
    app->palette_input->set_input_text(std::string("fatt").substr(0, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        ++app->data_revision;
        benchmark::DoNotOptimize(palette_results(app->palette, *app, app->palette_input));
    }
}
BENCHMARK(BM_PaletteKeystroke)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
