/*
 * Checks the switch's resting looks, its timed slide and what a click asks for. Time moves only
 * through the test window's advance_clock, followed by a draw, so positions in mid-animation can
 * be compared with exact numbers. The switch holds no value of its own: the view passes the state
 * in and the callback receives the requested one.
 */
#include "ui/toggle_switch.h"

#include "widget_fixture.h"

#include <chrono>
#include <vector>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

class ToggleSwitch : public ::testing::TestWithParam<bool> {};

qui::Element& knob_of(qui::Element& track) { return *track.child_elements().front(); }

TEST_P(ToggleSwitch, TrackColoursAndKnobRestFollowTheState) {
    const bool dark = GetParam();
    for (bool on : {true, false}) {
        ThemedWidget w(dark, [on](qui::Window&) {
            return qui::into_element(qui::div().p(10).child(toggle_switch("sw", on, {})));
        });
        // Longer than the 170 ms slide, so the knob is at rest whichever way the switch starts.
        w.window().advance_clock(200ms);
        w.window().draw();
        const Theme& theme = current_theme();
        qui::Element& track = w.element("sw");
        EXPECT_EQ(track.bounds().size(), QSizeF(38, 22));
        EXPECT_EQ(track.style().background, on ? theme.accent : theme.surface_hover);
        EXPECT_EQ(track.style().border_color, on ? theme.accent : theme.border_strong);
        qui::Element& knob = knob_of(track);
        EXPECT_EQ(knob.bounds().size(), QSizeF(16, 16));
        EXPECT_EQ(knob.style().background, qui::white());
        // Off leaves a gap of 3 on the left. On puts the knob at 3 + 16 = 19, and 38 - 19 - 16
        // leaves the same 3 on the right.
        EXPECT_DOUBLE_EQ(knob.bounds().left() - track.bounds().left(), 3 + (on ? 16 : 0));
        w.keep_png(std::string("toggle_") + appearance_name(dark) + (on ? "_on" : "_off"));
    }
}

INSTANTIATE_TEST_SUITE_P(Appearance, ToggleSwitch, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

TEST(ToggleSwitchMotion, KnobSlidesWithEaseOutOver170Ms) {
    bool on = false;
    ThemedWidget w(false, [&on](qui::Window&) {
        return qui::into_element(qui::div().p(10).child(toggle_switch("sw", on, {})));
    });
    // Lets the off state settle first, so that the later change is the only movement measured.
    w.window().advance_clock(200ms);
    w.window().draw();
    on = true;
    w.window().window().notify();
    w.window().draw();
    // Subtracts the resting gap of 3, so the result runs from 0 (off) to 16 (on). It looks the
    // elements up anew on each call to follow the latest draw.
    const auto knob_x = [&] { return knob_of(w.element("sw")).bounds().left() - w.element("sw").bounds().left() - 3; };
    EXPECT_NEAR(knob_x(), 0, 0.01);
    w.window().advance_clock(85ms);
    w.window().draw();
    // Half of the time covers far more than half of the way: 14 of 16 is 0.875, which is 1 -
    // 0.5^3, a cubic ease-out at its midpoint.
    EXPECT_NEAR(knob_x(), 14, 0.01);
    w.window().advance_clock(85ms);
    w.window().draw();
    EXPECT_NEAR(knob_x(), 16, 0.01);
}

TEST(ToggleSwitchClick, RequestsTheOppositeOfTheRenderedStateAndStopsThere) {
    std::vector<bool> requested;
    int row_clicks = 0;
    ThemedWidget w(false, [&](qui::Window&) {
        return qui::into_element(qui::div().id("row").p(10).on_click([&](const qui::ClickEvent&, qui::Window&) {
            ++row_clicks;
        }).child(toggle_switch("sw", true, [&](bool v, qui::Window&) { requested.push_back(v); })));
    });
    w.window().click("sw");
    // The view always renders the switch as on, so the second click requests false again instead
    // of alternating.
    w.window().click("sw");
    EXPECT_EQ(requested, (std::vector<bool>{false, false}));
    EXPECT_EQ(row_clicks, 0);
    EXPECT_EQ(w.element("sw").style().background, current_theme().accent);
}

}  // namespace
}  // namespace quillery::test
