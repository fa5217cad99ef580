#include "ui/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quillery::test {
namespace {

namespace motion = ui::motion;
using namespace std::chrono_literals;

constexpr float kTolerance = 1e-4f;

void expect_transform(const motion::IconTransform& got, const motion::IconTransform& want, const std::string& what) {
    EXPECT_NEAR(got.dx, want.dx, kTolerance) << what;
    EXPECT_NEAR(got.dy, want.dy, kTolerance) << what;
    EXPECT_NEAR(got.sx, want.sx, kTolerance) << what;
    EXPECT_NEAR(got.sy, want.sy, kTolerance) << what;
    EXPECT_NEAR(got.rotation, want.rotation, 1e-3f) << what;
}

// Where the transform sends a point given relative to the icon's centre.
std::pair<float, float> apply(const motion::IconTransform& m, float x, float y) {
    const float theta = m.rotation * std::numbers::pi_v<float> / 180;
    const float sx = x * m.sx, sy = y * m.sy;
    return {sx * std::cos(theta) - sy * std::sin(theta) + m.dx, sx * std::sin(theta) + sy * std::cos(theta) + m.dy};
}

TEST(MotionCurve, EveryGestureStartsNeutralAndAllButTheTurnsEndNeutral) {
    for (int kind = 0; kind <= 25; ++kind) {
        const std::string what = "kind " + std::to_string(kind);
        expect_transform(motion::motion_curve(kind, 120, 0, 16), {}, what + " at 0");
        motion::IconTransform end{};
        if (kind == 14) end.rotation = 120;
        if (kind == 15) end.rotation = 180;
        if (kind == 16) end.rotation = 90;
        expect_transform(motion::motion_curve(kind, 120, 1, 16), end, what + " at 1");
    }
}

TEST(MotionCurve, MidGestureValues) {
    struct Case {
        int kind;
        float turn, t, size;
        motion::IconTransform want;
    };
    const float bump_half = std::sin(std::numbers::pi_v<float> * 0.75f);  // B at t = 0.5
    for (const Case& c : {
             Case{14, 90, 0.5f, 14, {.rotation = 45}},
             Case{0, 0, 0.5f, 32, {.dy = -6 * bump_half, .sy = 1 + 0.05f * bump_half}},
             Case{1, 0, 0.25f, 16, {.dy = 2.5f * 0.5625f}},
             Case{10, 0, 0.5f, 16, {.sx = 1 - 0.28f * bump_half}},
             Case{25, 0, 0.5f, 16, {.sx = 1 + 0.14f * bump_half, .sy = 1 + 0.14f * bump_half}},
             Case{7, 0, 0.5f, 16, {.dx = 4 * bump_half, .dy = -4 * bump_half, .rotation = -8 * bump_half}},
         })
        expect_transform(motion::motion_curve(c.kind, c.turn, c.t, c.size), c.want, "kind " + std::to_string(c.kind));
}

TEST(MotionCurve, PivotedGesturesKeepTheirPivotInPlace) {
    struct Pivot {
        int kind;
        float p, q;  // fractions of the icon size, relative to its centre
    };
    const float size = 20;
    for (const Pivot& pivot : {Pivot{3, 0, 0.45f}, Pivot{4, 0, -0.42f}, Pivot{5, -0.33f, 0.42f}, Pivot{6, -0.19f, -0.19f},
                               Pivot{9, 0, 0.4f}, Pivot{18, -0.35f, 0.35f}, Pivot{22, 0, 0.4f}, Pivot{23, 0, 0.4f}}) {
        for (float t : {0.1f, 0.3f, 0.55f, 0.8f}) {
            const motion::IconTransform m = motion::motion_curve(pivot.kind, 0, t, size);
            EXPECT_FALSE(m == motion::IconTransform{}) << pivot.kind << " moves at " << t;
            const auto [x, y] = apply(m, pivot.p * size, pivot.q * size);
            EXPECT_NEAR(x, pivot.p * size, 1e-3f) << pivot.kind << " at " << t;
            EXPECT_NEAR(y, pivot.q * size, 1e-3f) << pivot.kind << " at " << t;
        }
    }
}

TEST(MotionKinds, NamesChooseKindTurnAndDurationExactly) {
    struct Case {
        const char* name;
        int kind;
        float turn;
        std::chrono::milliseconds duration;
    };
    for (const Case& c : {Case{"house", 0, 0, 440ms}, Case{"tray.2", 1, 0, 620ms}, Case{"bell", 4, 0, 720ms},
                          Case{"gearshape", 14, 120, 580ms}, Case{"plus", 14, 90, 580ms},
                          Case{"point.3.connected.trianglepath.dotted", 15, 0, 580ms}, Case{"sparkle", 16, 0, 580ms},
                          Case{"xmark.bin", 22, 0, 720ms}, Case{"envelope.open", 23, 0, 440ms},
                          Case{"chevron.left", 24, 0, 440ms}, Case{"Bell", 25, 0, 440ms}, Case{"star", 25, 0, 440ms},
                          Case{"", 25, 0, 440ms}}) {
        const motion::IconMotionKind got = motion::icon_motion_kind(c.name);
        EXPECT_EQ(got.kind, c.kind) << c.name;
        EXPECT_EQ(got.turn, c.turn) << c.name;
        EXPECT_EQ(got.duration, c.duration) << c.name;
    }
}

TEST(MotionIds, EqualMomentsGiveEqualIds) {
    const motion::Moment a{std::chrono::seconds(1234) + std::chrono::nanoseconds(5678)};
    const motion::Moment b = a + std::chrono::nanoseconds(1);
    EXPECT_EQ(motion::motion_id("hover-in", a), motion::motion_id("hover-in", a));
    EXPECT_NE(motion::motion_id("hover-in", a), motion::motion_id("hover-in", b));
    EXPECT_NE(motion::motion_id("hover-in", a), motion::motion_id("hover-out", a));
    EXPECT_TRUE(motion::motion_id("gesture", a).starts_with("gesture-"));
    EXPECT_FLOAT_EQ(motion::ease_out_cubic(0.5f), 0.875f);
}

}  // namespace
}  // namespace quillery::test
