// The mailbox list on the 100,000-message store: the list query of the
// unified inbox (at most 500 rows) and of a saved filter with three criteria,
// and one frame of the main window while the list scrolls and while the
// selection moves down it. Frames report their render, layout and paint time.
#include <benchmark/benchmark.h>

#include <QPainter>

#include "bench_app.h"
#include "engine/offline_transport.h"
#include "mailbox/list_query.h"
#include "phase_totals.h"
#include "qui/testing.h"

namespace quillery {
namespace {

using bench::data;
using bench::loaded_app;

constexpr QSize kWindowSize(1440, 900);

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

// The main window on the unified inbox, painting into an image that keeps its
// pixels between frames as a platform window's back buffer does.
class InboxWindow {
public:
    InboxWindow()
        : app_(make_app()), window_(app_, kWindowSize), target_(kWindowSize, QImage::Format_ARGB32_Premultiplied) {
        target_.fill(Qt::transparent);
        for (int i = 0; i < 3; ++i) frame();  // the list query is installed, the rows are shown
        totals_ = {};
    }
    MailApp& app() { return *app_; }
    qui::Window& window() { return window_.window(); }
    QPointF list_centre() { return window_.centre_of("mailbox-list"); }
    void frame() {
        window().draw();
        QPainter painter(&target_);
        window().paint(painter);
        totals_.add(window());
    }
    void report(benchmark::State& state) const {
        totals_.report(state);
        state.counters["rows"] = static_cast<double>(app_->mailbox.list_model->rows.size());
    }

private:
    static std::shared_ptr<MailApp> make_app() {
        qui::testing::ensure_app();
        auto app = loaded_app(std::make_shared<OfflineTransport>());
        app->preferences.mark_read_delay = -1;  // the frame alone, no flag job
        return app;
    }
    std::shared_ptr<MailApp> app_;
    qui::testing::TestWindow window_;
    QImage target_;
    qui::bench::PhaseTotals totals_;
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
