#include "qui/animation.h"
#include "qui/app.h"
#include "qui/div.h"
#include "qui/testing.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

// Its own binary: the variable is read once per process, at first use.
TEST(NoActivate, AnimationsJumpToTheirEnd) {
    setenv("QUILLERY_NO_ACTIVATE", "", 1);  // any value counts, even an empty one
    ASSERT_TRUE(App::no_activate());
    TestWindow t(view_of([](Window&) {
        return into_element(with_animation(div().id("box").w(10).h(10), "fade", Animation{std::chrono::milliseconds(500), ease_out_cubic},
                                           [](Div& d, double p) { std::move(d).opacity(p); }));
    }));
    EXPECT_DOUBLE_EQ(t.find("box")->style().opacity, 1);
    EXPECT_FALSE(t.window().animation_requested());
}
