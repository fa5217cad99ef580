// Run with QUILLERY_NO_ACTIVATE set to the empty text (any value counts): motion is off.
#include "motion_fixture.h"
#include "ui/button.h"
#include "ui/motion.h"
#include "widget_fixture.h"

#include <cstdlib>

namespace quillery::test {
namespace {

namespace motion = ui::motion;
using namespace std::chrono_literals;

TEST(MotionOff, AnyValueSwitchesMotionOff) {
    // Only the variable's presence is checked, not its text. The assertion stops here with a hint
    // when the test is started without it.
    ASSERT_NE(std::getenv("QUILLERY_NO_ACTIVATE"), nullptr) << "run with QUILLERY_NO_ACTIVATE set";
    EXPECT_TRUE(motion::motion_switched_off());
}

// With motion off, a highlight is either fully opaque or absent. The clock is not advanced after
// the hover, the exit or the selection change, so a fade that still ran would show as 0 on entry
// or as a lingering layer on exit.
TEST(MotionOff, HighlightsTakeTheirEndStateAtOnce) {
    MotionRows rows;
    ThemedWidget w(false, [&](qui::Window& window) { return rows.render(window); });
    w.window().advance_clock(0ms);
    qui::Window& window = w.window().window();
    w.window().hover("row-1");
    EXPECT_DOUBLE_EQ(layer_opacity(window, 1, "hover"), 1);
    w.window().move_to({300, 110});
    EXPECT_EQ(layer_opacity(window, 1, "hover"), -1) << "an unhovered row shows none at once";

    rows.selected = 1;
    window.notify();
    w.window().draw();
    EXPECT_DOUBLE_EQ(layer_opacity(window, 1, "selection"), 1);
    EXPECT_EQ(layer_opacity(window, 0, "selection"), -1);
    // A frame request here would mean that something is still waiting for an animation to end.
    EXPECT_FALSE(window.animation_requested());
}

TEST(MotionOff, IconsNeverMoveAndFadesStartOpaque) {
    ThemedWidget w(true, [](qui::Window&) {
        return qui::into_element(qui::div().p(10).gap(10).child(
            Button("b", ButtonVariant::Primary, ButtonSize::Medium).with_icon("bell").set_animate_icon(true))
            .child(motion::fade_in(qui::into_element(qui::div().id("fading").size(20)), "fading-1", 230ms)));
    });
    w.window().advance_clock(0ms);
    // With motion on, a fade of 230 ms would start from 0; here the first frame is already opaque.
    EXPECT_DOUBLE_EQ(w.element("fading").style().opacity, 1);
    w.window().hover("b");
    // The steps add up, so the icon is checked 0, 100 and 400 ms after entry, all within the 720
    // ms a bell would ring.
    for (auto step : {0ms, 100ms, 300ms}) {
        w.window().advance_clock(step);
        EXPECT_TRUE(w.element("b").child_elements().front()->style().transform.is_identity());
    }
}

}  // namespace
}  // namespace quillery::test
