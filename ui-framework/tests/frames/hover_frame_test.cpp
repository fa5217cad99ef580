/*
 * Checks that hover and pressed styles are right in the frame after an input, both for a scrolling
 * div holding all its rows and for a uniform list that builds rows on demand. The tests send
 * pointer and scroll input, then read either a pixel of the rendered image or the background in an
 * element's style. Both lists share row(), so the same ids and colours serve either one.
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

// Three distinct colours, so a single pixel tells which state a row was painted in.
const Hsla kRest = rgb(0xffffff), kHover = rgb(0xff0000), kPressed = rgb(0x0000ff);
constexpr double kRow = 40;

Div row(std::size_t i) {
    // Without flex_shrink_0 the 20 rows, 800 px in all, could be squeezed into the 200 px window
    // and leave nothing to scroll.
    return div().id("row" + std::to_string(i)).h(kRow).flex_shrink_0().bg(kRest)
        .hover([](StyleSetter& s) { s.bg(kHover); })
        .active([](StyleSetter& s) { s.bg(kPressed); });
}

AnyElement scrolling_rows(Window&) {
    auto list = div().id("list").size_full().flex_col().overflow_y_scroll();
    for (std::size_t i = 0; i < 20; ++i) std::move(list).child(row(i));
    return into_element(std::move(list));
}

AnyElement uniform_rows(Window&) {
    return into_element(uniform_list("list", 1000, [](std::size_t begin, std::size_t end, Window&) {
        std::vector<AnyElement> rows;
        // Builds just the rows from begin up to but not including end, out of 1000; each id comes
        // from the row's index, so it stays the same while scrolling.
        for (std::size_t i = begin; i < end; ++i) rows.push_back(into_element(row(i).child(text("row"))));
        return rows;
    }).size_full());
}

QRgb pixel(Window& window, QPointF at) { return window.render_image().pixel(at.toPoint()); }
QRgb rgb_of(const Hsla& c) { return c.to_qcolor().rgba(); }

// One frame is drawn after each input: the colours must already be there.
TEST(HoverFrame, StylesFollowThePointerInTheNextFrame) {
    const std::pair<const char*, AnyElement (*)(Window&)> lists[] = {{"scrolling div", scrolling_rows},
                                                                     {"uniform list", uniform_rows}};
    for (const auto& [name, render] : lists) {
        SCOPED_TRACE(name);
        TestWindow t(view_of(render), {200, 200});
        Window& w = t.window();
        // y = 20 is the middle of the first 40 px row, and after a scroll by one row it is the
        // middle of row1.
        const QPointF at(100, kRow / 2);
        w.dispatch_mouse_move({at, std::nullopt, {}});
        EXPECT_EQ(pixel(w, at), rgb_of(kHover)) << "pointer moved onto a row";

        // The content moves under a still pointer: the row now under it lights up.
        w.dispatch_scroll({at, QPointF(0, -kRow), {}});
        EXPECT_EQ(pixel(w, at), rgb_of(kHover)) << "list scrolled by a row";
        // The pixel cannot tell which row was lit, as every row has the same hover colour, so the
        // element is asked by id.
        EXPECT_EQ(w.find_element("row1")->style().background, kHover);
        if (const Element* above = w.find_element("row0")) {  // a virtual list drops it
            EXPECT_EQ(above->style().background, kRest);
        }

        w.dispatch_mouse_down({at, MouseButton::Left, {}, 1});
        EXPECT_EQ(pixel(w, at), rgb_of(kPressed)) << "pressed";
        w.dispatch_mouse_up({at, MouseButton::Left, {}, 1});
        // Releasing the button leaves the pointer over the row, which would still be hovered; only
        // leaving the window brings back the resting colour.
        w.dispatch_mouse_exit();
        EXPECT_EQ(pixel(w, at), rgb_of(kRest)) << "pointer left";
    }
}

// The list measures a probe row it then throws away; hovering and pressing
// the rows afterwards must only touch the rows of the frame.
TEST(HoverFrame, UniformListRowsHoverAndPressAfterTheProbeRow) {
    TestWindow t(view_of(uniform_rows), {200, 200});
    // row0 comes twice, so it is also tried after another row has been hovered and pressed.
    for (const char* id : {"row0", "row2", "row0"}) {
        SCOPED_TRACE(id);
        t.hover(id);
        EXPECT_EQ(t.find(id)->style().background, kHover);
        t.mouse_down_at(t.centre_of(id));
        EXPECT_EQ(t.find(id)->style().background, kPressed);
        t.mouse_up_at(t.centre_of(id));
        // Scrolls 20 px down and back, so the next id is looked for at the starting offset, but in
        // frames drawn since.
        t.scroll("list", QPointF(0, -kRow / 2));
        t.scroll("list", QPointF(0, kRow / 2));
    }
}

}  // namespace
