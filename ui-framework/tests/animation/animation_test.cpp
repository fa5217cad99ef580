/*
 * Checks keyed animations against a clock moved by hand, the easing functions at known points, and
 * the shadow mask cache by its entry count and painted pixels. An animation is tied to its id: the
 * same id goes on, a new one starts from 0.
 */
#include "qui/animation.h"
#include "qui/app.h"
#include "qui/box_painter.h"
#include "qui/div.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using namespace std::chrono_literals;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

TEST(Animation, KeyedAnimationAdvancesWithTheFrameClockAndRestartsOnANewId) {
    std::string id = "fade-1";
    TestWindow t(view_of([&](Window&) {
        return into_element(with_animation(div().id("box").w(10).h(10), id, Animation{200ms, linear},
                                           [](Div& d, double p) { std::move(d).opacity(p); }));
    }));
    t.advance_clock(0ms);
    id = "fade-2";  // starts now on the manual clock
    t.window().notify();
    t.draw();
    EXPECT_DOUBLE_EQ(t.find("box")->style().opacity, 0);
    EXPECT_TRUE(t.window().animation_requested());
    t.advance_clock(100ms);
    EXPECT_NEAR(t.find("box")->style().opacity, 0.5, 1e-9);
    // 250 ms have now passed of 200, so progress stops at 1 and no further frame is requested.
    t.advance_clock(150ms);
    EXPECT_DOUBLE_EQ(t.find("box")->style().opacity, 1);
    EXPECT_FALSE(t.window().animation_requested());
    id = "fade-3";
    t.window().notify();
    t.draw();
    EXPECT_DOUBLE_EQ(t.find("box")->style().opacity, 0);
}

TEST(Animation, EasingCurves) {
    EXPECT_DOUBLE_EQ(ease_out_cubic(0.5), 0.875);
    // Below the midpoint the curve is 4p³: 4 × 0.015625 = 0.0625.
    EXPECT_DOUBLE_EQ(ease_in_out_cubic(0.25), 0.0625);
    EXPECT_DOUBLE_EQ(ease_in_out_cubic(1), 1);
}

TEST(Shadows, BlurredMasksAreCachedAcrossFrames) {
    // The cache outlives windows, so it is emptied for the count to start at zero.
    BoxPainter::clear_cache();
    const std::vector<BoxShadow> shadows{{rgba(0x00000040), 0, 3, 6, 0, false}, {rgba(0x00000020), 0, 6, 14, 0, true}};
    TestWindow t(view_of([&](Window&) {
        return into_element(div().size_full().p(30).child(div().w(100).h(60).rounded(12).bg(white()).shadow(shadows)));
    }), QSize(200, 150));
    const QImage first = t.render();
    const std::size_t cached = BoxPainter::cached_shadow_count();
    EXPECT_EQ(cached, 2u);
    t.window().notify();
    t.render();
    EXPECT_EQ(BoxPainter::cached_shadow_count(), cached);
    // The outer shadow darkens below the card, fading with distance.
    EXPECT_GT(first.pixelColor(80, 92).alpha(), first.pixelColor(80, 100).alpha());
    // The card ends at y 30 + 60 = 90, so the two samples lie 2 and 10 pixels below it.
    EXPECT_GT(first.pixelColor(80, 92).alpha(), 0);
}

}  // namespace
