/*
 * Lays out small element trees in a test window and compares the resulting rectangles, and in one
 * test the painted pixels, with values worked out by hand. Each test builds its own window from a
 * view function and looks elements up by id, so an id must be present before its bounds are
 * dereferenced. The scrolling tests then move the content and read the bounds again from the same
 * window. A request made through a scroll handle needs a new draw before its result can be read.
 */
#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "qui/uniform_list.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// A box that keeps its size. Without flex_shrink_0 the items of a scroll container could be
// squeezed to fit, and nothing would be left to scroll.
Div box(const std::string& id, double w, double h) { return div().id(id).w(w).h(h).flex_shrink_0(); }

// b starts after the padding, a and the gap: 10 + 30 + 5 = 45. The row is as tall as a plus
// padding on both sides: 10 + 20 + 10 = 40.
TEST(Layout, RowWithPaddingGapAndFixedChildren) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().id("row").flex_row().p(10).gap(5).child(box("a", 30, 20)).child(div().id("b").w(40)));
    }));
    EXPECT_EQ(*t.bounds("a"), QRectF(10, 10, 30, 20));
    EXPECT_EQ(*t.bounds("b"), QRectF(45, 10, 40, 20));  // stretched on the cross axis
    EXPECT_EQ(t.bounds("row")->height(), 40);
}

// Half of 400 goes to the fixed share, which leaves 200 for two growing items, 100 each. One is
// capped at 50, and the 50 it can't take must go to the other: 150.
TEST(Layout, GrowShrinkPercentAndLimits) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().w(400).h(100).flex_row()
                                .child(div().id("grow").flex_1())
                                .child(div().id("half").w(pct(50)))
                                .child(div().id("capped").flex_1().max_w(50)));
    }));
    EXPECT_DOUBLE_EQ(t.bounds("half")->width(), 200);
    EXPECT_DOUBLE_EQ(t.bounds("capped")->width(), 50);
    EXPECT_DOUBLE_EQ(t.bounds("grow")->width(), 150);
}

// The right and bottom insets place the box at 300 - 10 - 50 = 240 and 200 - 20 - 30 = 150. In the
// wrapping row 60 + 60 exceeds 100, so the second box moves down by the first one's 10 px.
TEST(Layout, AbsoluteInsetsAspectRatioAndWrap) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().id("frame").relative().w(300).h(200)
                                .child(div().id("abs").absolute().right(10).bottom(20).w(50).h(30))
                                .child(div().id("square").w(40).aspect_ratio(1))
                                .child(div().id("wrap").absolute().top(0).left(0).w(100).flex_row().flex_wrap()
                                           .child(box("w1", 60, 10)).child(box("w2", 60, 10))));
    }));
    EXPECT_EQ(*t.bounds("abs"), QRectF(240, 150, 50, 30));
    EXPECT_DOUBLE_EQ(t.bounds("square")->height(), 40);
    EXPECT_DOUBLE_EQ(t.bounds("w2")->top(), 10);  // wrapped to a second line
    EXPECT_DOUBLE_EQ(t.bounds("w2")->left(), 0);
}

// Ten items of 50 px make 500 px in a 100 px viewport, so the offset can range from 0 to 400.
TEST(Layout, ScrollContainerMovesChildrenAndClamps) {
    TestWindow t(view_of([](Window&) {
        auto list = div().id("scroller").flex_col().w(100).h(100).overflow_y_scroll();
        for (int i = 0; i < 10; ++i) std::move(list).child(box("item" + std::to_string(i), 100, 50));
        return into_element(std::move(list));
    }));
    EXPECT_DOUBLE_EQ(t.bounds("item2")->top(), 100);
    // A negative y moves the content up: item2 goes from 100 to 100 - 120 = -20.
    t.scroll("scroller", QPointF(0, -120));
    EXPECT_DOUBLE_EQ(t.bounds("item2")->top(), -20);
    t.scroll("scroller", QPointF(0, -10000));
    EXPECT_DOUBLE_EQ(t.bounds("item9")->bottom(), 100);  // clamped at the end
    t.scroll("scroller", QPointF(0, 10000));
    EXPECT_DOUBLE_EQ(t.bounds("item0")->top(), 0);
}

// The view holds a copy of the handle while the test uses the original, so the two must share
// their state.
TEST(Layout, ScrollHandleBringsElementIntoView) {
    ScrollHandle handle;
    TestWindow t(view_of([handle](Window&) {
        auto list = div().id("s").flex_col().w(100).h(100).overflow_y_scroll().track_scroll(handle);
        for (int i = 0; i < 10; ++i) std::move(list).child(box("i" + std::to_string(i), 100, 50));
        return into_element(std::move(list));
    }));
    // i5 spans 250 to 300. The shortest move that shows all of it puts its bottom at the
    // viewport's: 300 - 100 = 200.
    handle.scroll_to_element("i5");
    t.window().notify();
    t.draw();
    EXPECT_DOUBLE_EQ(handle.offset().y(), 200);
    EXPECT_DOUBLE_EQ(t.bounds("i5")->bottom(), 100);
}

TEST(Layout, UniformListRendersOnlyVisibleRows) {
    std::size_t rendered = 0;
    TestWindow t(view_of([&rendered](Window&) {
        // The callback gets a half-open range of row indexes and returns just those rows, counting
        // them as it goes.
        return into_element(uniform_list("list", 10000, [&rendered](std::size_t begin, std::size_t end, Window&) {
                                std::vector<AnyElement> rows;
                                for (std::size_t i = begin; i < end; ++i) {
                                    rows.push_back(into_element(div().id("row" + std::to_string(i)).h(20).w_full()));
                                    ++rendered;
                                }
                                return rows;
                            }).w(200).h(200));
    }), QSize(300, 300));
    auto* list = t.find("list");
    ASSERT_NE(list, nullptr);
    // 200 px hold ten rows of 20 px; twelve leaves room for rows partly in view.
    EXPECT_LE(list->child_elements().size(), 12u);
    EXPECT_TRUE(t.find("row0"));
    EXPECT_FALSE(t.find("row50"));
    // Reset here so that the count below covers only the scroll. Its bound allows for more than
    // one pass but not for walking through the skipped rows.
    rendered = 0;
    t.scroll("list", QPointF(0, -1e9));
    EXPECT_LT(rendered, 30u);
    ASSERT_TRUE(t.find("row9999"));
    EXPECT_DOUBLE_EQ(t.bounds("row9999")->bottom(), 200);
}

// The square covers 10 to 30 in logical pixels and 20 to 60 at twice the ratio. Pixel 18 therefore
// lies inside it in the first image and must still be transparent in the second.
TEST(Layout, DevicePixelRatioTwoDoublesPixels) {
    TestWindow t(view_of([](Window&) { return into_element(div().size_full().child(div().ml(10).mt(10).w(20).h(20).bg(rgb(0xff0000)))); }),
                 QSize(50, 50));
    const QImage one = t.render(1.0);
    const QImage two = t.render(2.0);
    EXPECT_EQ(one.size(), QSize(50, 50));
    EXPECT_EQ(two.size(), QSize(100, 100));
    EXPECT_EQ(one.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(two.pixelColor(30, 30), QColor(255, 0, 0));
    EXPECT_EQ(two.pixelColor(18, 18), QColor(0, 0, 0, 0));
}

}  // namespace
