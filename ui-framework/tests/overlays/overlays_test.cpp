#include "qui/app.h"
#include "qui/div.h"
#include "qui/overlay.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// A trigger near `left` with a 200 px panel below it, drawn over a content block.
AnyElement menu_over_content(double left, Corner corner, int* content_clicks, int* panel_clicks) {
    return into_element(div().size_full().relative()
                            .child(div().id("content").absolute().top(0).left(0).w(400).h(300).bg(rgb(0x0000ff))
                                       .on_click([content_clicks](const ClickEvent&, Window&) { ++*content_clicks; }))
                            .child(div().id("trigger").absolute().top(20).left(left).w(40).h(20).relative()
                                       .child(div().absolute().top(pct(100)).mt(3).left(0).w(0).h(0).child(
                                           deferred(anchored().anchor(corner).snap_to_window_with_margin(8).child(
                                                        div().id("panel").w(200).h(100).bg(rgb(0xff0000))
                                                            .on_click([panel_clicks](const ClickEvent&, Window&) { ++*panel_clicks; })))
                                               .with_priority(1)))));
}

TEST(Overlays, AnchoredPanelSitsBelowItsTriggerAndStaysInside) {
    int c = 0, p = 0;
    TestWindow t(view_of([&](Window&) { return menu_over_content(20, Corner::TopLeft, &c, &p); }), QSize(400, 300));
    EXPECT_EQ(*t.bounds("panel"), QRectF(20, 43, 200, 100));
    TestWindow edge(view_of([&](Window&) { return menu_over_content(350, Corner::TopLeft, &c, &p); }), QSize(400, 300));
    EXPECT_DOUBLE_EQ(edge.bounds("panel")->right(), 392);  // pushed back to 8 px from the edge
    TestWindow right(view_of([&](Window&) { return menu_over_content(300, Corner::TopRight, &c, &p); }), QSize(400, 300));
    EXPECT_DOUBLE_EQ(right.bounds("panel")->right(), 300);
}

TEST(Overlays, DeferredOverlayIsPaintedAndHitAboveContent) {
    int content = 0, panel = 0;
    TestWindow t(view_of([&](Window&) { return menu_over_content(20, Corner::TopLeft, &content, &panel); }), QSize(400, 300));
    const QImage frame = t.render();
    EXPECT_EQ(frame.pixelColor(100, 90), QColor(255, 0, 0));
    EXPECT_EQ(frame.pixelColor(300, 250), QColor(0, 0, 255));
    t.click("panel");
    EXPECT_EQ(panel, 1);
    EXPECT_EQ(content, 0);
    t.click_at(QPointF(300, 250));
    EXPECT_EQ(content, 1);
}

TEST(Overlays, HigherPriorityPaintsLast) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().size_full()
                                .child(deferred(div().id("high").absolute().top(0).left(0).w(50).h(50).bg(rgb(0x00ff00))).with_priority(2))
                                .child(deferred(div().id("low").absolute().top(0).left(0).w(50).h(50).bg(rgb(0xff0000))).with_priority(1)));
    }), QSize(100, 100));
    EXPECT_EQ(t.render().pixelColor(25, 25), QColor(0, 255, 0));
}

// A component that counts how often it renders and how often its tree is
// prepared for layout: once each per frame, also inside an anchored overlay.
struct CountingPanel {
    int* renders;
    int* prepares;
    AnyElement render(Window&) {
        ++*renders;
        auto panel = div().id("counted").w(80).h(40);
        panel.add_before_layout([prepares = prepares](Element&, Window&) { ++*prepares; });
        return into_element(std::move(panel));
    }
};

TEST(Overlays, AnOverlayTreeIsRenderedAndPreparedOncePerFrame) {
    int renders = 0, prepares = 0;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().child(
            deferred(anchored().position(QPointF(10, 10)).child(CountingPanel{&renders, &prepares})).with_priority(1)));
    }), QSize(200, 100));
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(prepares, 1);
    EXPECT_EQ(*t.bounds("counted"), QRectF(10, 10, 80, 40));
    t.window().notify();
    t.draw();
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(prepares, 2);
}

struct Tip : View {
    AnyElement render(Window&) override { return into_element(div().id("tip").p(4).bg(rgb(0xffffff)).child(text("Sync now"))); }
};

TEST(Overlays, TooltipShowsAfterARestAndHidesOnLeave) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().size_full().flex_row()
                                .child(div().id("button").w(40).h(40).tooltip([](Window&) { return std::make_shared<Tip>(); }))
                                .child(div().id("away").w(40).h(40)));
    }), QSize(300, 200));
    t.advance_clock(std::chrono::milliseconds(0));
    t.hover("button");
    EXPECT_FALSE(t.find("tip"));
    t.advance_clock(std::chrono::milliseconds(600));
    t.render();
    // The tooltip is its own layer, not part of the element tree.
    EXPECT_TRUE(t.window().is_dirty() == false);
    const QImage shown = t.render();
    EXPECT_EQ(shown.pixelColor(25, 25).rgba(), QColor(255, 255, 255).rgba());
    t.hover("away");
    t.advance_clock(std::chrono::milliseconds(0));
    EXPECT_EQ(t.render().pixelColor(25, 25).alpha(), 0);
}

// A tooltip of one colour, as a builder that holds the colour it was made with.
std::function<AnyView(Window&)> coloured_tip(Hsla colour) {
    struct Tinted : View {
        Hsla colour;
        explicit Tinted(Hsla c) : colour(c) {}
        AnyElement render(Window&) override { return into_element(div().w(30).h(30).bg(colour)); }
    };
    return [colour](Window&) -> AnyView { return std::make_shared<Tinted>(colour); };
}

// A press on the element hides its tooltip, which stays away while the
// pointer rests there; shown again after the pointer comes back, it says what
// the element stands for now.
TEST(Overlays, APressHidesTheTooltipAndItComesBackWithTheElementsNewState) {
    bool open = false;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().flex_row()
                                .child(div().id("toggle").w(40).h(40).tooltip(coloured_tip(open ? rgb(0x00ff00) : rgb(0xff0000)))
                                           .on_click([&](const ClickEvent&, Window& w) { open = !open; w.notify(); }))
                                .child(div().id("away").w(40).h(40)));
    }), QSize(300, 200));
    t.advance_clock(std::chrono::milliseconds(0));
    t.hover("toggle");
    t.advance_clock(std::chrono::milliseconds(600));
    const QPoint inside_tip = (t.centre_of("toggle") + QPointF(10, 10)).toPoint();
    EXPECT_EQ(t.render().pixelColor(inside_tip), QColor(255, 0, 0));
    t.click("toggle");
    t.advance_clock(std::chrono::milliseconds(600));
    EXPECT_EQ(t.render().pixelColor(inside_tip).alpha(), 0);
    t.hover("away");
    t.hover("toggle");
    t.advance_clock(std::chrono::milliseconds(600));
    EXPECT_EQ(t.render().pixelColor(inside_tip), QColor(0, 255, 0));
}

// A menu opened over a tooltip hides it; a tooltip of an element inside the
// menu is the menu's own and shows over it.
TEST(Overlays, AMenuOpenedOverATooltipHidesIt) {
    bool menu = false;
    TestWindow t(view_of([&](Window&) {
        auto root = div().size_full().relative().child(
            div().id("labels").w(40).h(40).tooltip(coloured_tip(rgb(0xff0000))));
        if (menu)
            std::move(root).child(deferred(anchored().position(QPointF(0, 24)).child(
                div().w(200).h(120).bg(rgb(0x0000ff)).child(
                    div().id("item").w(40).h(30).tooltip(coloured_tip(rgb(0x00ff00)))))));
        return into_element(std::move(root));
    }), QSize(300, 200));
    t.advance_clock(std::chrono::milliseconds(0));
    t.hover("labels");
    t.advance_clock(std::chrono::milliseconds(600));
    const QPoint inside_tip = (t.centre_of("labels") + QPointF(10, 10)).toPoint();
    EXPECT_EQ(t.render().pixelColor(inside_tip), QColor(255, 0, 0));
    // Opened from the keyboard (no press), below the pointer and over the tooltip.
    menu = true;
    t.window().notify();
    EXPECT_EQ(t.render().pixelColor(inside_tip), QColor(0, 0, 255));
    t.hover("item");
    t.advance_clock(std::chrono::milliseconds(600));
    EXPECT_EQ(t.render().pixelColor((t.centre_of("item") + QPointF(10, 10)).toPoint()), QColor(0, 255, 0));
}

}  // namespace
