/*
 * Checks the calculations behind icon motion without a widget or a clock: the curve that turns
 * gesture, turn angle, progress and icon size into a transform, the choice of a motion kind by
 * icon name, and the ids built from a moment. The curve is tested first at its two ends, then at
 * chosen points between them, and last by a geometric rule, that a pivot must not move. For that
 * rule apply() carries a point through the transform, so the test needs no copy of the curve's
 * formula.
 */
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quillery::test {
namespace {

namespace motion = ui::motion;
using motion::IconGesture;
using namespace std::chrono_literals;

constexpr float kTolerance = 1e-4f;

// Compares field by field so a failure names the field that is off. Rotation gets a wider
// tolerance because it is in degrees and reaches 180, while the scales stay near 1.
void expect_transform(const motion::IconTransform& got, const motion::IconTransform& want, const std::string& what) {
    EXPECT_NEAR(got.dx, want.dx, kTolerance) << what;
    EXPECT_NEAR(got.dy, want.dy, kTolerance) << what;
    EXPECT_NEAR(got.sx, want.sx, kTolerance) << what;
    EXPECT_NEAR(got.sy, want.sy, kTolerance) << what;
    EXPECT_NEAR(got.rotation, want.rotation, 1e-3f) << what;
}

// Where the transform sends a point given relative to the icon's centre.
std::pair<float, float> apply(const motion::IconTransform& m, float x, float y) {
    // The scale comes first, then the rotation, then the shift, so dx and dy are neither scaled
    // nor turned. With rotation 90, scales of 1 and dx 2, the point (1, 0) lands on (2, 1).
    const float theta = m.rotation * std::numbers::pi_v<float> / 180;
    const float sx = x * m.sx, sy = y * m.sy;
    return {sx * std::cos(theta) - sy * std::sin(theta) + m.dx, sx * std::sin(theta) + sy * std::cos(theta) + m.dy};
}

TEST(MotionCurve, EveryGestureStartsNeutralAndAllButTheTurnsEndNeutral) {
    // The cast below needs the gesture values to run without gaps from 0 to kIconGestureCount - 1.
    for (std::size_t index = 0; index < motion::kIconGestureCount; ++index) {
        const auto gesture = static_cast<motion::IconGesture>(index);
        const std::string what = "gesture " + std::to_string(index);
        expect_transform(motion::motion_curve(gesture, 120, 0, 16), {}, what + " at 0");
        motion::IconTransform end{};
        // Each gesture is given a turn of 120, but only Turn may end on it: HalfTurn must still
        // reach 180 and Twinkle 90, whatever the argument says.
        if (gesture == IconGesture::Turn) end.rotation = 120;
        if (gesture == IconGesture::HalfTurn) end.rotation = 180;
        if (gesture == IconGesture::Twinkle) end.rotation = 90;
        expect_transform(motion::motion_curve(gesture, 120, 1, 16), end, what + " at 1");
    }
}

TEST(MotionCurve, MidGestureValues) {
    struct Case {
        IconGesture gesture;
        float turn, t, size;
        motion::IconTransform want;
    };
    // sin(0.75 pi) is about 0.7071, so Hop at size 32 must rise by 6 * 0.7071 = 4.243 and stretch
    // to 1.035 vertically.
    const float bump_half = std::sin(std::numbers::pi_v<float> * 0.75f);  // B at t = 0.5
    for (const Case& c : {
             // Fields left out of want keep their neutral values, so a case also fails when a
             // gesture touches a field it should leave alone. Half of a 90 degree turn is 45, with
             // no shift and no scale.
             Case{IconGesture::Turn, 90, 0.5f, 14, {.rotation = 45}},
             Case{IconGesture::Hop, 0, 0.5f, 32, {.dy = -6 * bump_half, .sy = 1 + 0.05f * bump_half}},
             Case{IconGesture::Drop, 0, 0.25f, 16, {.dy = 2.5f * 0.5625f}},
             Case{IconGesture::Narrow, 0, 0.5f, 16, {.sx = 1 - 0.28f * bump_half}},
             Case{IconGesture::Pulse, 0, 0.5f, 16, {.sx = 1 + 0.14f * bump_half, .sy = 1 + 0.14f * bump_half}},
             Case{IconGesture::Fly, 0, 0.5f, 16, {.dx = 4 * bump_half, .dy = -4 * bump_half, .rotation = -8 * bump_half}},
         })
        expect_transform(motion::motion_curve(c.gesture, c.turn, c.t, c.size), c.want,
                         "gesture " + std::to_string(static_cast<int>(c.gesture)));
}

TEST(MotionCurve, PivotedGesturesKeepTheirPivotInPlace) {
    struct Pivot {
        IconGesture gesture;
        float p, q;  // fractions of the icon size, relative to its centre
    };
    // Pivots are fractions of this size: Squash's (0, 0.45) becomes the point (0, 9). If sy were
    // 0.9 there, scaling alone would pull it to 8.1, and the curve would have to add a dy of 0.9
    // to hold it.
    const float size = 20;
    for (const Pivot& pivot : {Pivot{IconGesture::Squash, 0, 0.45f}, Pivot{IconGesture::Ring, 0, -0.42f}, Pivot{IconGesture::Flutter, -0.33f, 0.42f}, Pivot{IconGesture::Swing, -0.19f, -0.19f},
                               Pivot{IconGesture::Press, 0, 0.4f}, Pivot{IconGesture::Scribble, -0.35f, 0.35f}, Pivot{IconGesture::Rattle, 0, 0.4f}, Pivot{IconGesture::Open, 0, 0.4f}}) {
        // The ends are left out because these gestures are neutral at 0 and 1, where the pivot
        // would hold trivially.
        for (float t : {0.1f, 0.3f, 0.55f, 0.8f}) {
            const motion::IconTransform m = motion::motion_curve(pivot.gesture, 0, t, size);
            // A curve that did nothing would also keep its pivot in place, so real movement is
            // required first.
            EXPECT_FALSE(m == motion::IconTransform{}) << static_cast<int>(pivot.gesture) << " moves at " << t;
            const auto [x, y] = apply(m, pivot.p * size, pivot.q * size);
            EXPECT_NEAR(x, pivot.p * size, 1e-3f) << static_cast<int>(pivot.gesture) << " at " << t;
            EXPECT_NEAR(y, pivot.q * size, 1e-3f) << static_cast<int>(pivot.gesture) << " at " << t;
        }
    }
}

TEST(MotionKinds, NamesChooseKindTurnAndDurationExactly) {
    struct Case {
        const char* name;
        IconGesture gesture;
        float turn;
        std::chrono::milliseconds duration;
    };
    // Turn carries an angle for IconGesture::Turn alone; HalfTurn and Twinkle have theirs in the
    // curve and report 0. Names without an entry, such as "star", fall back to a 440 ms Pulse, and
    // so does "Bell", since case matters.
    for (const Case& c : {Case{"house", IconGesture::Hop, 0, 440ms}, Case{"tray.2", IconGesture::Drop, 0, 620ms}, Case{"bell", IconGesture::Ring, 0, 720ms},
                          Case{"gearshape", IconGesture::Turn, 120, 580ms}, Case{"plus", IconGesture::Turn, 90, 580ms},
                          Case{"point.3.connected.trianglepath.dotted", IconGesture::HalfTurn, 0, 580ms}, Case{"sparkle", IconGesture::Twinkle, 0, 580ms},
                          Case{"xmark.bin", IconGesture::Rattle, 0, 720ms}, Case{"envelope.open", IconGesture::Open, 0, 440ms},
                          Case{"chevron.left", IconGesture::Back, 0, 440ms}, Case{"Bell", IconGesture::Pulse, 0, 440ms}, Case{"star", IconGesture::Pulse, 0, 440ms},
                          Case{"", IconGesture::Pulse, 0, 440ms}}) {
        const motion::IconMotionKind got = motion::icon_motion_kind(c.name);
        EXPECT_EQ(got.gesture, c.gesture) << c.name;
        EXPECT_EQ(got.turn, c.turn) << c.name;
        EXPECT_EQ(got.duration, c.duration) << c.name;
    }
}

TEST(MotionIds, EqualMomentsGiveEqualIds) {
    const motion::Moment a{std::chrono::seconds(1234) + std::chrono::nanoseconds(5678)};
    // One nanosecond is enough to give a new id, so the id must keep the moment's full precision.
    // Two gestures started close together would otherwise share one.
    const motion::Moment b = a + std::chrono::nanoseconds(1);
    EXPECT_EQ(motion::motion_id("hover-in", a), motion::motion_id("hover-in", a));
    EXPECT_NE(motion::motion_id("hover-in", a), motion::motion_id("hover-in", b));
    EXPECT_NE(motion::motion_id("hover-in", a), motion::motion_id("hover-out", a));
    EXPECT_TRUE(motion::motion_id("gesture", a).starts_with("gesture-"));
    // 1 - (1 - 0.5)^3 = 0.875, the halfway opacity that the fade tests expect.
    EXPECT_FLOAT_EQ(motion::ease_out_cubic(0.5f), 0.875f);
}

}  // namespace
}  // namespace quillery::test
