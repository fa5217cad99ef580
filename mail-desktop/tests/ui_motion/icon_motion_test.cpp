/*
 * Follows a button's icon from pointer entry through its gesture and back to rest. The entry
 * moment is kept in element state named after the button with "-motion" added; progress is the
 * time since then divided by the duration of the icon's kind, and the curve turns it into the
 * icon's transform. Buttons that cannot animate must not create that state at all. The last test
 * skips the button and hands icon_motion a start moment directly, comparing the result with
 * motion_curve.
 */
#include "ui/button.h"
#include "ui/motion.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

namespace motion = ui::motion;
using namespace std::chrono_literals;

// Far enough from the button, which sits near the top left corner, to end its hover.
const QPointF kOutsideIcon{300, 110};

// Takes the button's first child, which is the icon only when the button has one, so callers must
// not use it on a button with just a label.
qui::Element& icon_of(ThemedWidget& w, const std::string& button_id) {
    return *w.element(button_id).child_elements().front();
}

class ButtonGesture : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

TEST_P(ButtonGesture, AnAnimatedIconTurnsOnEachEntryAndRestsAfterItsWindow) {
    struct Case {
        const char* icon;
        double turn;
    };
    for (const Case& c : {Case{"gearshape", 120}, Case{"plus", 90}}) {
        ThemedWidget w(dark(), [&](qui::Window&) {
            return qui::into_element(qui::div().p(10).child(Button("b", ButtonVariant::Secondary, ButtonSize::Medium)
                                                                .with_icon(c.icon)
                                                                .with_label("Impostazioni")
                                                                .set_animate_icon(true)));
        });
        w.window().advance_clock(0ms);
        // The state exists before any hover, so a later entry has somewhere to record its moment.
        EXPECT_TRUE(w.window().window().has_element_state("b-motion"));
        EXPECT_TRUE(icon_of(w, "b").style().transform.is_identity());
        EXPECT_EQ(icon_of(w, "b").text_style().color, current_theme().text);

        w.window().hover("b");
        EXPECT_TRUE(icon_of(w, "b").style().transform.is_identity()) << "t = 0 is the rest position";
        // Both icons are of the Turn kind, which lasts 580 ms, so this is the middle: 60 degrees
        // for the gear and 45 for the plus.
        w.window().advance_clock(290ms);
        EXPECT_NEAR(icon_of(w, "b").style().transform.rotation, c.turn / 2, 1e-3) << c.icon;
        EXPECT_EQ(icon_of(w, "b").text_style().color, current_theme().accent) << "the hover colour still applies";
        w.keep_png(std::string("gesture_") + c.icon + "_" + appearance_name(dark()));
        w.window().advance_clock(290ms);
        EXPECT_NEAR(icon_of(w, "b").style().transform.rotation, c.turn, 1e-3) << c.icon;
        // The full angle is held after the turn ends at 580 ms, then the transform is removed. The
        // jump back cannot be seen if the icon looks the same after its turn.
        w.window().advance_clock(50ms);
        EXPECT_TRUE(icon_of(w, "b").style().transform.is_identity()) << "plain again from 630 ms on";

        w.window().move_to(kOutsideIcon);
        // The pointer has to leave first, since a repeated hover without an exit is no new entry.
        // 145 of 580 ms is a quarter, where the curve gives 4 * 0.25^3 = 0.0625: 7.5 degrees of
        // 120, or 5.625 of 90.
        w.window().hover("b");
        w.window().advance_clock(145ms);
        EXPECT_NEAR(icon_of(w, "b").style().transform.rotation, c.turn * 0.0625, 1e-3) << "a new entry plays again";
    }
}

INSTANTIATE_TEST_SUITE_P(Appearance, ButtonGesture, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

TEST(ButtonGestureOff, DisabledOrIconlessButtonsKeepNoMotionState) {
    struct Case {
        const char* what;
        bool disabled, with_icon, animate;
    };
    // Each case takes away one condition and keeps the other two, so each is shown to be enough by
    // itself to stop the motion.
    for (const Case& c : {Case{"disabled", true, true, true}, Case{"no icon", false, false, true},
                          Case{"not animated", false, true, false}}) {
        ThemedWidget w(false, [&](qui::Window&) {
            Button b("b", ButtonVariant::Ghost, ButtonSize::Small);
            b.label = "Campanella";
            if (c.with_icon) b.icon = "bell";
            return qui::into_element(qui::div().p(10).child(std::move(b).set_disabled(c.disabled).set_animate_icon(c.animate)));
        });
        w.window().advance_clock(0ms);
        w.window().hover("b");
        w.window().advance_clock(100ms);
        EXPECT_FALSE(w.window().window().has_element_state("b-motion")) << c.what;
        // Without an icon the first child would be something else, so there is no transform to
        // check.
        if (c.with_icon) {
            EXPECT_TRUE(icon_of(w, "b").style().transform.is_identity()) << c.what;
        }
    }
}

TEST(IconMotion, PlaysTheKindOfItsNameFromTheStartMoment) {
    // Both start and name are read by reference on each render; the test changes them and redraws
    // to move the icon from rest to playing and then to another kind.
    std::optional<motion::Moment> start;
    std::string name = "bell";
    ThemedWidget w(true, [&](qui::Window&) {
        return qui::into_element(qui::div().p(20).child(
            motion::icon_motion({.name = name, .size = 16, .color = current_theme().danger}, start).id("icon")));
    });
    w.window().advance_clock(0ms);
    EXPECT_EQ(w.element("icon").text_style().color, current_theme().danger);
    start = qui::now();
    w.window().window().notify();
    w.window().draw();
    // A bell rings for 720 ms, so 180 ms is t = 0.25, the value given to motion_curve below.
    w.window().advance_clock(180ms);
    const motion::IconTransform bell = motion::motion_curve(motion::IconGesture::Ring, 0, 0.25f, 16);
    const qui::Transform& got = w.element("icon").style().transform;
    EXPECT_NEAR(got.rotation, bell.rotation, 1e-4);
    EXPECT_NEAR(got.dx, bell.dx, 1e-4);
    EXPECT_NEAR(got.dy, bell.dy, 1e-4);
    // Guards against a match between two icons at rest.
    EXPECT_NE(got.rotation, 0);

    name = "Bell";  // names compare exactly: this one pulses
    w.window().window().notify();
    w.window().draw();
    // The start moment is unchanged, but the new kind lasts 440 ms, so the same 180 ms now means t
    // = 0.409. Pulse only scales, hence the rotation of exactly 0.
    EXPECT_NEAR(w.element("icon").style().transform.sx, motion::motion_curve(motion::IconGesture::Pulse, 0, 180.0f / 440, 16).sx, 1e-4);
    EXPECT_EQ(w.element("icon").style().transform.rotation, 0);

    // 980 ms after the start, well past the end of either kind.
    w.window().advance_clock(800ms);
    EXPECT_TRUE(w.element("icon").style().transform.is_identity());
}

}  // namespace
}  // namespace quillery::test
