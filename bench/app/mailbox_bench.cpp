// The mailbox list on the 100,000-message store: the list query of the
// unified inbox (at most 500 rows) and of a saved filter with three criteria,
// and one frame of the main window while the list scrolls and while the
// selection moves down it. Frames report their render, layout and paint time.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "bench_window.h"
#include "body_server.h"
#include "threaded_executor.h"
#include "mailbox/list_query.h"

namespace quillery {
namespace {

using bench::data;
using bench::loaded_app;

ListQueryInput list_input(ListSource source, std::optional<SavedFilter> saved = std::nullopt) {
    ListQueryInput input{ListQueryKey{}, {}, std::move(saved), *data().store, false};
    input.key.source = std::move(source);
    if (input.saved_filter) input.key.criteria = input.saved_filter->filter;
    return input;
}

SavedFilter three_criteria_filter() {
    SavedFilter filter;
    filter.id = "bench-filter";
    filter.name = "Fatture non lette";
    filter.filter.subject = "fattura";
    filter.filter.from = "dominio1";
    filter.filter.read = FilterReadState::unread;
    return filter;
}

void BM_MailboxListQuery(benchmark::State& state) {
    const ListQueryInput input = state.range(0) == 0
                                     ? list_input(ListSource::mailbox(MailboxScope::unified(FolderRole::inbox)))
                                     : list_input(ListSource::with_id(ListSource::Kind::Filter, "bench-filter"),
                                                  three_criteria_filter());
    std::size_t rows = 0;
    for (auto _ : state) {
        MailboxListModel model = run_list_query(input);
        rows = model.rows.size();
        benchmark::DoNotOptimize(model);
    }
    state.SetLabel(state.range(0) == 0 ? "unified inbox" : "saved filter, 3 criteria");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MailboxListQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The main window on the unified inbox.
class InboxWindow : public bench::MainWindowBench {
public:
    InboxWindow() : MainWindowBench(Section::inbox()) {}
    QPointF list_centre() { return test_window().centre_of("mailbox-list"); }
    void report(benchmark::State& state) const {
        MainWindowBench::report(state);
        state.counters["rows"] = static_cast<double>(app_->mailbox.list_model->rows.size());
    }
};

void BM_MailboxFrameWhileScrolling(benchmark::State& state) {
    InboxWindow bench;
    const QPointF at = bench.list_centre();
    long frame = 0;
    for (auto _ : state) {
        // Down for 200 frames, then back up, so that every frame moves the list.
        const double step = (frame++ / 200) % 2 == 0 ? -48 : 48;
        bench.window().dispatch_scroll({at, QPointF(0, step), {}});
        bench.frame();
    }
    bench.report(state);
}
BENCHMARK(BM_MailboxFrameWhileScrolling)->Unit(benchmark::kMillisecond);

// The arrow key down the list for 200 messages and back up, one message a
// press, with the background work on a thread as in the program: each
// press's frame is measured; then, outside the measure, the press's work
// (the message's body job, answered at once, the reload after it, the list
// read again at the new revision) settles and up to four of the frames it
// asks for (the selection's motion among them) are drawn. Beside the frame: that work's
// time per press on the background thread and on the UI thread, and the
// frames it drew.
void BM_MailboxFrameWhileTheSelectionMoves(benchmark::State& state) {
    bench::ThreadedExecutor threads;
    bench::MainWindowBench bench(Section::inbox(), threads.executor(), [&threads] { threads.settle(); },
                                 std::make_shared<bench::BodyServer>());
    const auto background_before = threads.background_time();
    const auto ui_before = threads.ui_time();
    long press = 0;
    long later_frames = 0;
    std::chrono::steady_clock::duration later_time{};
    for (auto _ : state) {
        step_selection(bench.app().mailbox, (press++ / 200) % 2 == 0 ? 1 : -1, false);
        bench.app().notify();
        bench.frame();
        state.PauseTiming();
        threads.settle();
        for (int i = 0; i < 4 && bench.window().is_dirty(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            bench.frame(false);
            later_time += std::chrono::steady_clock::now() - start;
            ++later_frames;
            threads.settle();
        }
        state.ResumeTiming();
    }
    bench.report(state);
    const auto per_press = [&](std::chrono::steady_clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(std::max(press, 1L));
    };
    state.counters["background_ms_per_press"] = per_press(threads.background_time() - background_before);
    state.counters["ui_work_ms_per_press"] = per_press(threads.ui_time() - ui_before);
    state.counters["later_frames_per_press"] = static_cast<double>(later_frames) / static_cast<double>(std::max(press, 1L));
    state.counters["later_frame_ms"] =
        later_frames == 0 ? 0 : std::chrono::duration<double, std::milli>(later_time).count() / static_cast<double>(later_frames);
    state.counters["rows"] = static_cast<double>(bench.app().mailbox.list_model->rows.size());
}
BENCHMARK(BM_MailboxFrameWhileTheSelectionMoves)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
