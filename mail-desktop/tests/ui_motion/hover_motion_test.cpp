/*
 * Steps a small list of rows through time and reads the opacity of their highlight layers. Pointer
 * moves go through the rows' hover callbacks into motion::Hover state, and the next render turns
 * the recorded moments into opacities. Entry takes 120 ms, exit 260 ms and a selection change 230
 * ms. A finished fade-out is kept briefly at 0 before its layer goes away, so the tests tell 0
 * (present but transparent) from -1 (absent). Two tests drive the state functions directly,
 * without rows.
 */
#include "motion_fixture.h"
#include "ui/motion.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

namespace motion = ui::motion;
using namespace std::chrono_literals;

// To the right of the 200 wide list, so moving here leaves whichever row was hovered.
const QPointF kOutside{300, 110};

// A window of rows on the manual frame clock.
struct Rows {
    // Declared before widget because the widget's render callback reads it: it is built first and
    // destroyed last. The callback also holds this, so a Rows object must stay where it was built.
    MotionRows rows;
    ThemedWidget widget;

    explicit Rows(bool dark = false)
        : widget(dark, [this](qui::Window& w) { return rows.render(w); }) {
        widget.window().advance_clock(0ms);
    }
    qui::testing::TestWindow& t() { return widget.window(); }
    qui::Window& w() { return widget.window().window(); }
    double hover(int row) { return layer_opacity(w(), row, "hover"); }
    double selection(int row) { return layer_opacity(w(), row, "selection"); }
    // Assigning selected alone shows nothing; the window has to be told and drawn before the new
    // state reaches the layers.
    void select(int row) {
        rows.selected = row;
        w().notify();
        t().draw();
    }
};

class HoverMotion : public ::testing::TestWithParam<bool> {};

TEST_P(HoverMotion, FadesInOnEntryAndOutOnExitThenDropsTheHighlight) {
    Rows r(GetParam());
    EXPECT_EQ(r.hover(1), -1) << "an idle row carries no highlight";
    r.t().hover("row-1");
    EXPECT_DOUBLE_EQ(r.hover(1), 0);
    EXPECT_EQ(layer(r.w(), 1, "hover")->style().background, current_theme().surface_hover);
    r.t().advance_clock(60ms);
    // 60 of 120 ms is half way, and the ease-out gives 1 - 0.5^3 = 0.875. The exit below mirrors
    // it: 130 of 260 ms leaves 0.125.
    EXPECT_NEAR(r.hover(1), 0.875, 1e-6);
    r.widget.keep_png(std::string("hover_fading_in_") + appearance_name(GetParam()));
    r.t().advance_clock(60ms);
    EXPECT_DOUBLE_EQ(r.hover(1), 1);
    r.t().advance_clock(500ms);
    EXPECT_DOUBLE_EQ(r.hover(1), 1) << "stays while hovered";

    r.t().move_to(kOutside);
    EXPECT_DOUBLE_EQ(r.hover(1), 1);
    r.t().advance_clock(130ms);
    EXPECT_NEAR(r.hover(1), 0.125, 1e-6);
    r.t().advance_clock(130ms);
    EXPECT_DOUBLE_EQ(r.hover(1), 0);
    // 280 ms after the exit the layer is still there although its fade ended at 260 ms; at 310 ms
    // it is gone. Dropping it needs one more render, hence the continued frame requests.
    r.t().advance_clock(20ms);
    EXPECT_DOUBLE_EQ(r.hover(1), 0);
    EXPECT_TRUE(r.w().animation_requested()) << "frames keep coming until the highlight is dropped";
    r.t().advance_clock(30ms);
    EXPECT_EQ(r.hover(1), -1);
    EXPECT_FALSE(r.w().animation_requested());
    EXPECT_EQ(r.hover(0), -1);
}

INSTANTIATE_TEST_SUITE_P(Appearance, HoverMotion, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

TEST(HoverMotionTiming, AQuickExitFadesOutFromFullAndAQuickReturnStartsAgain) {
    Rows r;
    r.t().hover("row-0");
    r.t().advance_clock(30ms);
    // 30 of 120 ms is a progress of 0.25, so the opacity is 1 - 0.75^3 = 0.578. Leaving now jumps
    // to 1 instead of carrying on from there.
    EXPECT_NEAR(r.hover(0), motion::ease_out_cubic(0.25f), 1e-6);
    r.t().move_to(kOutside);
    EXPECT_DOUBLE_EQ(r.hover(0), 1) << "the fade-out starts from full opacity under its own id";
    r.t().advance_clock(50ms);
    const double fading = r.hover(0);
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 1);

    r.t().hover("row-0");
    EXPECT_DOUBLE_EQ(r.hover(0), 0) << "a new entry restarts the fade-in";
    r.t().advance_clock(120ms);
    EXPECT_DOUBLE_EQ(r.hover(0), 1);
}

TEST(HoverMotionState, SetHoveredRecordsOnlyChanges) {
    qui::testing::ensure_app();
    qui::App::get().clock().advance(0ms);
    motion::Hover hover;
    int notified = 0;
    const auto sub = hover.observe([&] { ++notified; });
    // A fresh state already counts as not hovered, so this is no change: no notification and no
    // exit moment, which would otherwise start a fade-out on a row never entered.
    motion::set_hovered(hover, false);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(hover.unhovered_at);
    motion::set_hovered(hover, true);
    const auto entered = hover.hovered_at;
    ASSERT_TRUE(entered);
    // The clock moves on so that a repeated entry which wrongly stored a new moment would show up
    // as a different hovered_at.
    qui::App::get().clock().advance(5ms);
    motion::set_hovered(hover, true);
    EXPECT_EQ(hover.hovered_at, entered);
    motion::set_hovered(hover, false);
    EXPECT_EQ(*hover.unhovered_at - *entered, 5ms);
    EXPECT_EQ(notified, 2);
}

TEST(SelectionMotion, MovingTheSelectionFadesOneRowInAndTheOtherOut) {
    Rows r;
    // The first selected value a row sees is taken as its starting point, so opening a list does
    // not fade its selection in.
    EXPECT_DOUBLE_EQ(r.selection(0), 1) << "the first render does not animate";
    EXPECT_FALSE(r.w().animation_requested());
    EXPECT_EQ(r.selection(1), -1);

    r.select(1);
    EXPECT_DOUBLE_EQ(r.selection(1), 0);
    EXPECT_DOUBLE_EQ(r.selection(0), 1);
    // Half of 230 ms. Both rows run on the same curve in opposite directions, so 0.875 and 0.125
    // add up to 1.
    r.t().advance_clock(115ms);
    EXPECT_NEAR(r.selection(1), 0.875, 1e-6);
    EXPECT_NEAR(r.selection(0), 0.125, 1e-6);
    r.widget.keep_png("selection_moving");
    r.t().advance_clock(115ms);
    EXPECT_DOUBLE_EQ(r.selection(1), 1);
    EXPECT_DOUBLE_EQ(r.selection(0), 0);
    r.t().advance_clock(50ms);
    EXPECT_DOUBLE_EQ(r.selection(1), 1);
    EXPECT_EQ(r.selection(0), -1);
    EXPECT_FALSE(r.w().animation_requested()) << "a row that stays selected never animates again";
    r.t().advance_clock(1000ms);
    EXPECT_DOUBLE_EQ(r.selection(1), 1);
}

TEST(SelectionMotionState, SetSelectedRecordsAMomentOnlyOnAChange) {
    qui::testing::ensure_app();
    motion::Hover hover;
    // The first call only stores the value, even when it is true, and the second repeats it;
    // neither leaves a moment. The switch to false is the first real change.
    EXPECT_FALSE(motion::set_selected(hover, true).selected_at);
    EXPECT_FALSE(motion::set_selected(hover, true).selected_at);
    const motion::HoverState changed = motion::set_selected(hover, false);
    EXPECT_TRUE(changed.selected_at);
    EXPECT_EQ(changed.selected, false);
}

TEST(FadeIn, ShowsTheElementFromTransparentToOpaqueUnderItsId) {
    qui::testing::ensure_app();
    std::string id = "content-home";
    ThemedWidget w(false, [&](qui::Window&) {
        return motion::fade_in(qui::into_element(qui::div().id("content").size(40)), id, 230ms);
    });
    w.window().advance_clock(0ms);
    // The render callback holds id by reference, so the next draw passes the new name. A new id is
    // what starts the fade again; the element's own id stays "content".
    id = "content-inbox";
    w.window().window().notify();
    w.window().draw();
    EXPECT_DOUBLE_EQ(w.element("content").style().opacity, 0);
    w.window().advance_clock(115ms);
    EXPECT_NEAR(w.element("content").style().opacity, 0.875, 1e-6);
    w.window().advance_clock(115ms);
    EXPECT_DOUBLE_EQ(w.element("content").style().opacity, 1);
}

}  // namespace
}  // namespace quillery::test
