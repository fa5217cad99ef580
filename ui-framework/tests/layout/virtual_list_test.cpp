// The list that lays out only the rows in view, with rows of their own
// heights: stacked without gaps, reachable to the last one, and steady while
// rows change height.
#include "qui/div.h"
#include "qui/layout.h"
#include "qui/testing.h"
#include "qui/uniform_list.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

constexpr double kView = 200;

// A list of 100 rows whose heights the test changes, with an optional kept row.
struct RowsWindow {
    std::vector<double> heights = std::vector<double>(100, 20);
    std::optional<std::size_t> kept;
    ScrollHandle scroll;
    TestWindow t{view_of([this](Window&) {
                     return into_element(uniform_list("list", heights.size(), [this](std::size_t begin, std::size_t end, Window&) {
                                             std::vector<AnyElement> rows;
                                             for (std::size_t i = begin; i < end; ++i)
                                                 rows.push_back(into_element(div().id("row" + std::to_string(i)).h(heights[i]).w_full()));
                                             return rows;
                                         })
                                             .keep_in_view(kept)
                                             .track_scroll(scroll)
                                             .w(200)
                                             .h(kView));
                 }),
                 QSize(300, 300)};
    QRectF row(std::size_t i) { return *t.bounds("row" + std::to_string(i)); }
    void redraw() {
        t.window().notify();
        t.draw();
    }
};

TEST(VirtualList, RowsTakeTheirOwnHeightsAndTheLastOneIsReachable) {
    RowsWindow w;
    for (std::size_t i = 0; i < w.heights.size(); i += 3) w.heights[i] = 45;
    w.redraw();
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(w.row(i).height(), w.heights[i]) << i;
        EXPECT_DOUBLE_EQ(w.row(i).top(), w.row(i - 1).bottom()) << i;
    }
    w.t.scroll("list", QPointF(0, -1e9));
    EXPECT_DOUBLE_EQ(w.row(99).bottom(), kView);
    EXPECT_DOUBLE_EQ(w.row(98).bottom(), w.row(99).top());

    w.scroll.scroll_to_item(40);
    w.redraw();
    EXPECT_DOUBLE_EQ(w.row(40).top(), 0) << "brought in from below the view... or above it";
    w.scroll.scroll_to_item(60);
    w.redraw();
    EXPECT_DOUBLE_EQ(w.row(60).bottom(), kView);
}

TEST(VirtualList, TheFirstRowInViewStaysPutWhenRowsChangeHeight) {
    RowsWindow w;
    w.t.scroll("list", QPointF(0, -210));  // 10 px into row 10
    ASSERT_DOUBLE_EQ(w.row(10).top(), -10);
    const double below = w.row(13).top();
    w.heights[0] = 80;   // out of view above
    w.heights[11] = 50;  // in view
    w.redraw();
    EXPECT_DOUBLE_EQ(w.row(10).top(), -10);
    EXPECT_DOUBLE_EQ(w.row(11).height(), 50);
    EXPECT_DOUBLE_EQ(w.row(13).top(), below + 30);
}

TEST(VirtualList, AKeptRowInViewStaysInViewUnlessTheUserScrollsItAway) {
    RowsWindow w;
    w.kept = 8;  // rows 0 to 9 fill the view
    w.redraw();
    ASSERT_DOUBLE_EQ(w.row(8).bottom(), 180);
    for (std::size_t i = 2; i < 6; ++i) w.heights[i] = 40;  // pushes row 8 down by 80 px
    w.redraw();
    EXPECT_DOUBLE_EQ(w.row(8).bottom(), kView) << "scrolled just enough";
    EXPECT_DOUBLE_EQ(w.row(8).height(), 20);

    w.t.scroll("list", QPointF(0, -400));  // the user moves it out of view
    w.heights[7] = 30;
    w.redraw();
    EXPECT_FALSE(w.t.find("row8")) << "not brought back";
}

}  // namespace
