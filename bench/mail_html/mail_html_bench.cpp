// Parse + style + build + render + layout + first paint of HTML mail next to
// the HTML parser's parse alone of the same bytes (the floor the renderer
// stands on): a typical newsletter, a table-heavy one, a document at the
// size and node limits, the table-heavy mail at 1x, 2x, 4x and 8x, and the
// four kinds of heavy mail at 1/8 to 8/8 of their full size.
#include "heavy_mail.h"
#include "mail_html/display_texts.h"
#include "mail_html/html_tree.h"
#include "mail_html/parse_mail_html.h"
#include "mail_html/render_mail_html.h"
#include "newsletter_sample.h"
#include "qui/div.h"
#include "qui/testing.h"
#include "theme/theme.h"

#include <QPainter>
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace quillery;
using bench::limit_document;
using bench::newsletter;
using bench::table_heavy;

void gumbo_parse(const std::string& html) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}

void prepare_ui() {
    qui::testing::ensure_app();
    install_theme(build_theme(false, 0));
}

// The reading pane: shows whichever document was opened last.
class Pane {
public:
    explicit Pane(QSize size)
        : window_(qui::testing::view_of([this](qui::Window& w) {
                      if (!document_) return qui::into_element(qui::div());
                      return qui::into_element(qui::div().size_full().flex_col().overflow_y_scroll().id("pane").child(
                          render_mail_html(document_, 1.0f, false, w)));
                  }),
                  size),
          target_(size, QImage::Format_ARGB32_Premultiplied) {}

    // The whole path to pixels: the body job (parse, styles, build, texts
    // cut for display), then the element tree, layout and first paint.
    void open(const std::string& html) { show(parse_mail_html_for_display(html, {})); }

    // The frame in which a parsed document arrives.
    void show(SharedMailDocument document) {
        document_ = std::move(document);
        redraw();
    }

    // A later frame of the same document: the element tree is rebuilt,
    // laid out and painted again.
    void redraw() {
        window_.window().notify();
        window_.window().draw();
        paint();
    }

    // A frame scrolled by `dy` (drawn also where there is nothing to scroll).
    void scroll_by(double dy) {
        window_.window().dispatch_scroll({window_.centre_of("pane"), QPointF(0, -dy), {}});
        redraw();
    }

private:
    void paint() {
        QPainter painter(&target_);
        window_.window().paint(painter);
    }

    SharedMailDocument document_;
    qui::testing::TestWindow window_;
    QImage target_;
};

void report(benchmark::State& state, const std::string& html) {
    state.counters["bytes"] = static_cast<double>(html.size());
    state.counters["nodes"] = static_cast<double>(parse_html_tree(html, 0).node_count);
    const SharedMailDocument document = parse_mail_html(html, {});
    state.counters["fallback"] = document->id == safe_limits_document()->id ? 1 : 0;
    // 1 when the layout budget flattened a mail with tables to paragraphs and rules.
    const bool flat = std::all_of(document->blocks.begin(), document->blocks.end(), [](const Block& block) {
        return std::holds_alternative<Paragraph>(block.kind) || std::holds_alternative<Rule>(block.kind);
    });
    state.counters["flattened"] = flat && html.find("<table") != std::string::npos ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

const std::string& sample(int which) {
    static const std::string samples[] = {newsletter(80 * 1024), table_heavy(600 * 1024), limit_document()};
    return samples[which];
}

void BM_GumboParse(benchmark::State& state) {
    const std::string& html = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) gumbo_parse(html);
    report(state, html);
}

void BM_BodyJob(benchmark::State& state) {
    const std::string& html = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(parse_mail_html_for_display(html, {}));
    report(state, html);
}

void BM_FirstPaint(benchmark::State& state) {
    prepare_ui();
    const std::string& html = sample(static_cast<int>(state.range(0)));
    Pane pane({800, 1000});
    for (auto _ : state) pane.open(html);
    report(state, html);
}

void BM_LaterFrame(benchmark::State& state) {
    prepare_ui();
    const std::string& html = sample(static_cast<int>(state.range(0)));
    Pane pane({800, 1000});
    pane.open(html);
    for (auto _ : state) pane.redraw();
    report(state, html);
}

// 0: 80 KB newsletter, 1: 600 KB table-heavy, 2: 2 MiB at the limits.
// The body job runs off the UI thread; the first paint adds the frame in
// which its document arrives.
BENCHMARK(BM_GumboParse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyJob)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 60 KB table-heavy mail at 1x, 2x, 4x and 8x its size (8x stays under
// the node limit and the layout budget): time should grow linearly.
constexpr std::size_t kScalingBase = 60 * 1024;
void BM_ScalingGumbo(benchmark::State& state) {
    const std::string html = table_heavy(static_cast<std::size_t>(state.range(0)) * kScalingBase);
    for (auto _ : state) gumbo_parse(html);
    report(state, html);
}
void BM_ScalingFirstPaint(benchmark::State& state) {
    prepare_ui();
    const std::string html = table_heavy(static_cast<std::size_t>(state.range(0)) * kScalingBase);
    Pane pane({800, 1000});
    for (auto _ : state) pane.open(html);
    report(state, html);
}
BENCHMARK(BM_ScalingGumbo)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalingFirstPaint)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The heavy mails: {kind, eighths of the full size}. Gumbo's parse, the
// body job off the UI thread (parse, styles, build), the UI thread's frame
// in which the document arrives (element tree, layout, paint), and a later
// frame scrolled by a screen.
const std::string& heavy_sample(const benchmark::State& state) {
    static std::map<std::pair<int64_t, int64_t>, std::string> samples;
    const auto key = std::make_pair(state.range(0), state.range(1));
    auto found = samples.find(key);
    if (found == samples.end())
        found = samples.emplace(key, bench::heavy_mail(bench::kHeavyMails.at(static_cast<std::size_t>(key.first)),
                                                       static_cast<int>(key.second))).first;
    return found->second;
}

void heavy_report(benchmark::State& state, const std::string& html) {
    report(state, html);
    state.SetLabel(std::string(bench::heavy_mail_name(bench::kHeavyMails.at(static_cast<std::size_t>(state.range(0))))) +
                   " " + std::to_string(state.range(1)) + "/8");
}

void BM_HeavyGumbo(benchmark::State& state) {
    const std::string& html = heavy_sample(state);
    for (auto _ : state) gumbo_parse(html);
    heavy_report(state, html);
}

void BM_HeavyBodyJob(benchmark::State& state) {
    const std::string& html = heavy_sample(state);
    for (auto _ : state) benchmark::DoNotOptimize(parse_mail_html_for_display(html, {}));
    heavy_report(state, html);
}

void BM_HeavyFirstFrame(benchmark::State& state) {
    prepare_ui();
    const std::string& html = heavy_sample(state);
    Pane pane({800, 1000});
    for (auto _ : state) {
        state.PauseTiming();
        SharedMailDocument document = parse_mail_html_for_display(html, {});
        pane.show(nullptr);
        state.ResumeTiming();
        pane.show(std::move(document));
    }
    heavy_report(state, html);
}

void BM_HeavyLaterFrame(benchmark::State& state) {
    prepare_ui();
    const std::string& html = heavy_sample(state);
    Pane pane({800, 1000});
    pane.open(html);
    double direction = 1;
    for (auto _ : state) {
        pane.scroll_by(direction * 900);
        direction = -direction;
    }
    heavy_report(state, html);
}

void heavy_args(benchmark::internal::Benchmark* b) {
    for (int64_t kind = 0; kind < static_cast<int64_t>(bench::kHeavyMails.size()); ++kind)
        for (int64_t eighths : {1, 2, 4, 8}) b->Args({kind, eighths});
}
BENCHMARK(BM_HeavyGumbo)->Apply(heavy_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyBodyJob)->Apply(heavy_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyFirstFrame)->Apply(heavy_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyLaterFrame)->Apply(heavy_args)->Unit(benchmark::kMillisecond);

}  // namespace
