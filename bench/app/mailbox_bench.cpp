// The mailbox list on the 100,000-message store: the list query of the
// unified inbox (at most 500 rows) and of a saved filter with three criteria,
// and one frame of the main window while the list scrolls and while the
// selection moves down it. Frames report their render, layout and paint time.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "bench_window.h"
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

void BM_MailboxFrameWhileTheSelectionMoves(benchmark::State& state) {
    InboxWindow bench;
    long frame = 0;
    for (auto _ : state) {
        // Down the list for 200 messages, then back up, one message a frame.
        step_selection(bench.app().mailbox, (frame++ / 200) % 2 == 0 ? 1 : -1, false);
        bench.app().notify();
        bench.frame();
    }
    bench.report(state);
}
BENCHMARK(BM_MailboxFrameWhileTheSelectionMoves)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
