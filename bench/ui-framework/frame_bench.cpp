// Time to render, lay out and paint one frame: a page of about 2,000
// elements, and a 10,000-row uniform list while it scrolls.
#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "qui/uniform_list.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace qui;

namespace {

AnyElement page() {
    auto root = div().size_full().flex_col().gap(4).p(12).overflow_y_scroll().id("page");
    for (int card = 0; card < 200; ++card) {
        auto row = div().flex_row().items_center().gap(8).p(8).rounded(12).bg(white()).border(1)
                       .border_color(hsla(0.6f, 0.2f, 0.2f, 0.12f)).hover([](StyleSetter& s) { s.bg(hsla(0.6f, 0.3f, 0.97f, 1)); });
        std::move(row).child(div().size(24).rounded(12).bg(hsla(0.1f * static_cast<float>(card % 10), 0.6f, 0.6f, 1)));
        auto column = div().flex_col().flex_1().gap(2);
        std::move(column).child(text("Sender " + std::to_string(card)).font_weight(600));
        std::move(column).child(div().truncate().child(text("Subject line of message number " + std::to_string(card) + " with some more words")));
        std::move(row).child(std::move(column));
        std::move(row).child(div().px(6).rounded(6).bg(hsla(0.62f, 0.8f, 0.5f, 1)).child(text("new")));
        std::move(row).child(div().size(8));
        std::move(root).child(std::move(row));
    }
    return into_element(std::move(root));
}

void paint(testing::TestWindow& t, QImage& target) {
    t.window().draw();
    QPainter painter(&target);
    t.window().paint(painter);
}

void BM_PageOf2000Elements(benchmark::State& state) {
    testing::TestWindow t(testing::view_of([](Window&) { return page(); }), QSize(1080, 800));
    QImage target(1080, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        t.window().notify();
        paint(t, target);
    }
    state.counters["elements"] = 2001;
}
BENCHMARK(BM_PageOf2000Elements)->Unit(benchmark::kMillisecond);

void BM_UniformList10000WhileScrolling(benchmark::State& state) {
    testing::TestWindow t(testing::view_of([](Window&) {
        return into_element(uniform_list("rows", 10000, [](std::size_t begin, std::size_t end, Window&) {
                                std::vector<AnyElement> rows;
                                for (std::size_t i = begin; i < end; ++i)
                                    rows.push_back(into_element(div().id("r" + std::to_string(i)).h(36).px(12).gap(8).flex_row().items_center()
                                                                    .child(div().size(20).rounded(10).bg(hsla(0.6f, 0.5f, 0.6f, 1)))
                                                                    .child(text("Message " + std::to_string(i)))));
                                return rows;
                            }).size_full());
    }), QSize(1080, 800));
    QImage target(1080, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        t.window().dispatch_scroll({QPointF(500, 400), QPointF(0, -48), {}});
        paint(t, target);
    }
    state.counters["rows"] = 10000;
}
BENCHMARK(BM_UniformList10000WhileScrolling)->Unit(benchmark::kMillisecond);

}  // namespace
