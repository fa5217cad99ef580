// Mouse and wheel input sent as Qt events into the window's QWindow, the way
// the platform delivers them: clicks and their counts, wheel scrolling,
// drags with the state of the element under them, and overlays lifted above
// the content painted after them.
#include "qui/div.h"
#include "qui/overlay.h"
#include "qui/platform_input.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::PlatformInput;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// The handler keeps a reference to the caller's vector, so the vector has to outlive the window
// that holds this view.
AnyElement counting_box(std::vector<int>& counts) {
    return into_element(div().id("box").w(80).h(80).on_click([&counts](const ClickEvent& e, Window&) {
        counts.push_back(e.click_count());
    }));
}

TEST(PlatformInput, ClicksCountAsThePlatformTimesThem) {
    std::vector<int> counts;
    TestWindow t(view_of([&](Window&) { return counting_box(counts); }));
    PlatformInput input(t.window());
    input.click("box");
    input.click("box");  // later than a double click's time: a click of its own
    input.double_click("box");
    input.double_click("box");
    // Each double_click reports two clicks, counted 1 then 2. The single clicks give 1, 1 and the
    // doubles 1, 2, 1, 2; a count running on from one call to the next would show a 3.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2, 1, 2}));
}

TEST(PlatformInput, SecondPressOfADoubleClickIsOnePressDown) {
    std::vector<int> presses;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().id("box").w(80).h(80).on_mouse_down(MouseButton::Left, [&](const MouseDownEvent& e, Window&) {
            presses.push_back(e.click_count);
        }));
    }));
    PlatformInput(t.window()).double_click("box");
    // Qt has an event type of its own for a double click, so a second press handled under both
    // types would leave a third entry here.
    EXPECT_EQ(presses, (std::vector<int>{1, 2}));
}

TEST(PlatformInput, WheelScrollsTheContainerUnderThePointerToItsLastChild) {
    TestWindow t(view_of([](Window&) {
        auto column = div().flex_col();
        // Twenty rows of 30 px that may not shrink make 600 px of content in a 200 px viewport, so
        // the furthest offset is 400.
        for (int i = 0; i < 20; ++i) std::move(column).child(div().id("row-" + std::to_string(i)).h(30).flex_shrink_0());
        // The column has no height of its own: it must not shrink to the viewport.
        return into_element(div().flex_col().h(200).child(
            div().id("scroller").flex_col().flex_1().min_h(0).overflow_y_scroll().child(std::move(column))));
    }));
    PlatformInput input(t.window());
    // Ten notches ask for 10 * 48 = 480 px, more than the 400 there are, so the offset must stop
    // with the last row's bottom on the viewport's. One notch back then gives 200 + 48 = 248.
    for (int notch = 0; notch < 10; ++notch) input.wheel(input.centre_of("scroller"), QPoint(0, -120));
    EXPECT_DOUBLE_EQ(t.bounds("row-19")->bottom(), 200);
    input.wheel(input.centre_of("scroller"), QPoint(0, 120));
    EXPECT_DOUBLE_EQ(t.bounds("row-19")->bottom(), 248);  // one notch is 48 px
}

struct Card {
    std::string name;
};

TEST(PlatformInput, DragMarksTheTargetThatWouldTakeItAndDropsThere) {
    std::vector<std::string> dropped;
    bool target_marked_while_over = false, other_marked = false;
    const Hsla marked = rgb(0x00ff00);
    TestWindow t(view_of([&](Window&) {
        // Both columns ask for the same drag_over style and differ only in on_drop, so a
        // difference in marking comes from whether the column accepts a Card.
        const auto column = [&](const std::string& id, bool takes_cards) {
            auto box = div().id(id).w(100).h(200).bg(rgb(0xdddddd)).drag_over([marked](StyleSetter& s) { s.bg(marked); });
            if (takes_cards)
                std::move(box).on_drop<Card>([&dropped, id](const Card& card, Window&) { dropped.push_back(card.name + "→" + id); });
            return box;
        };
        return into_element(div().flex_row().gap(20)
                                .child(div().id("card").w(60).h(40).on_drag(Card{"c1"}, [](Window&) {
                                    return into_element(div().w(60).h(40).bg(rgb(0x0000ff)));
                                }))
                                .child(column("todo", true))
                                .child(column("wall", false)));
    }));
    PlatformInput input(t.window());
    const QPointF todo = input.centre_of("todo"), wall = input.centre_of("wall");
    input.press(input.centre_of("card"));
    // The button stays down from the press to the release, and both flags are read in between,
    // because the mark must be gone after the drop.
    input.move(wall);
    other_marked = t.find("wall")->style().background == marked;
    input.move(todo);
    target_marked_while_over = t.find("todo")->style().background == marked;
    input.release(todo);
    EXPECT_TRUE(target_marked_while_over);
    EXPECT_FALSE(other_marked);  // takes no cards
    EXPECT_NE(t.find("todo")->style().background, marked);
    EXPECT_EQ(dropped, (std::vector<std::string>{"c1→todo"}));
}

TEST(PlatformInput, LiftedLayerStaysAboveOverlaysOfTheContentUnderIt) {
    int menu_clicks = 0, sheet_clicks = 0;
    TestWindow t(view_of([&](Window&) {
        // The menu covers 10 to 110 px each way and the sheet all 200, so both hold the point (50,
        // 50) probed below. The menu is deferred with priority 2 from inside the page and must
        // still end up beneath the sheet.
        auto menu = deferred(div().id("menu").absolute().top(10).left(10).w(100).h(100).bg(rgb(0xff0000)).on_click(
                                 [&](const ClickEvent&, Window&) { ++menu_clicks; }))
                        .with_priority(2);
        auto sheet = div().id("sheet").absolute().inset_0().bg(rgb(0x0000ff)).on_click([&](const ClickEvent&, Window&) {
            ++sheet_clicks;
        });
        return into_element(div().size_full().relative()
                                .child(div().id("page").size_full().child(std::move(menu)))
                                .child(lifted(into_element(std::move(sheet)), 20)));
    }), QSize(200, 200));
    EXPECT_EQ(t.render().pixelColor(50, 50), QColor(0, 0, 255));
    // Hit testing has to agree with painting: the sheet whose blue is on top takes the click, and
    // the menu gets none.
    PlatformInput(t.window()).click(QPointF(50, 50));
    EXPECT_EQ(sheet_clicks, 1);
    EXPECT_EQ(menu_clicks, 0);
}

}  // namespace
